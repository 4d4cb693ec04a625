#pragma once

#include <memory>

// Nested loops of the user-interface thread, as the system runs them: the outermost loop
// (UiPump::Run) and each modal loop (dialogs, message boxes). WM_QUIT, when the pump reads it,
// ends the innermost running loop; a modal loop that ends so asks for the quit again, so it goes
// on outwards until the outermost loop returns its exit code.
namespace plat
{

class ModalLoop
{
public:
    // What Run returns for a modal loop that WM_QUIT ended.
    static constexpr int kEndedByQuit = -1;

    enum class Kind { Modal, Outermost };
    explicit ModalLoop(Kind kind = Kind::Modal);
    ~ModalLoop();
    ModalLoop(const ModalLoop&) = delete;
    ModalLoop& operator=(const ModalLoop&) = delete;

    // Runs Qt's loop until End (or WM_QUIT); returns End's code. An End that came before Run
    // makes Run return at once. Runs once.
    int Run();
    void End(int code);
    bool IsRunning() const;

    // Called by the pump with a WM_QUIT it read: false when no loop of ours runs to take it.
    static bool TakeQuit(int exitCode);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace plat
