// Runs a fuzz target over every file of its corpus folders, so saved inputs stay checked in
// builds without libFuzzer.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

// Calls the linked target once for each regular file named as an argument or found in a named
// folder or its subfolders, with the file read whole into memory. A target that traps or aborts
// ends the process, so the closing count is printed only when no input did.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

void RunFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
}

} // namespace

int main(int argc, char** argv)
{
    int count = 0;
    for (int i = 1; i < argc; ++i) {
        std::filesystem::path root(argv[i]);
        if (std::filesystem::is_regular_file(root)) {
            RunFile(root);
            ++count;
            continue;
        }
        // Other paths are passed over; they add nothing to the count.
        if (!std::filesystem::is_directory(root))
            continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            if (entry.is_regular_file()) {
                RunFile(entry.path());
                ++count;
            }
        }
    }
    std::printf("replayed %d inputs\n", count);
    return 0;
}
