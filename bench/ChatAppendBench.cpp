// The chat pane taking 1000 lines in a burst (a busy table's chat, or a long notice), shown
// offscreen at the pane's size, up to the first paint after them; next to a plain QTextEdit
// appending the same texts without formats, the least a text widget does for them.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTextEdit>

#include "framework/ChatLines.h"
#include "framework/GameChatView.h"
#include "platform/core/MessageIds.h"
#include "platform/core/MessageQueue.h"
#include "platform/core/Text.h"

namespace
{

constexpr int kLines = 1000;
constexpr int kPaneWidth = 284; // 5/18 of 1024, the right pane
constexpr int kPaneHeight = 300;

std::string Typed(int i)
{
    return "第" + std::to_string(i) + "句：这一墩我出黑桃，下家跟吧 ok";
}

// The pane's own echo lines (mark-up with the speaker's colour), as UTF-8 for WM_CHAT_APPEND.
const std::vector<std::string>& MarkupLines()
{
    static const std::vector<std::string> lines = [] {
        std::vector<std::string> v;
        for (int i = 0; i < kLines; ++i)
            v.push_back(plat::GbkToUtf8(fw::chat::EchoLine(plat::Utf8ToGbk(Typed(i)))));
        return v;
    }();
    return lines;
}

void BM_ChatViewAppend(benchmark::State& state)
{
    const auto& lines = MarkupLines();
    for (auto _ : state) {
        state.PauseTiming();
        CGameChatView view;
        view.resize(kPaneWidth, kPaneHeight);
        view.OnInitialUpdate();
        view.show();
        QApplication::processEvents();
        state.ResumeTiming();
        for (const std::string& line : lines)
            SendMessage(view.Handle(), WM_CHAT_APPEND, reinterpret_cast<WPARAM>(line.c_str()), 0);
        QApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_ChatViewAppend)->Unit(benchmark::kMillisecond);

void BM_PlainTextEditAppend(benchmark::State& state)
{
    std::vector<QString> lines;
    for (int i = 0; i < kLines; ++i)
        lines.push_back(QString::fromStdString(Typed(i)));
    for (auto _ : state) {
        state.PauseTiming();
        QTextEdit edit;
        edit.setReadOnly(true);
        edit.resize(kPaneWidth, kPaneHeight);
        edit.show();
        QApplication::processEvents();
        state.ResumeTiming();
        for (const QString& line : lines)
            edit.append(line);
        QApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_PlainTextEditAppend)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    plat::EnsureMessageQueue();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
