// Runs a fuzz target's entry point once on every file of the folders and files it is given:
// the seed corpus as a plain test. A crash or a failed check ends the process with an error.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size);

int main(int argc, char** argv)
{
    std::vector<std::filesystem::path> Files;
    for (int Index = 1; Index < argc; ++Index)
    {
        const std::filesystem::path Path(argv[Index]);
        if (std::filesystem::is_directory(Path))
        {
            for (const auto& Entry : std::filesystem::directory_iterator(Path))
            {
                if (Entry.is_regular_file())
                {
                    Files.push_back(Entry.path());
                }
            }
        }
        else
        {
            Files.push_back(Path);
        }
    }
    std::sort(Files.begin(), Files.end());
    for (const std::filesystem::path& File : Files)
    {
        std::ifstream Stream(File, std::ios::binary);
        const std::vector<char> Bytes((std::istreambuf_iterator<char>(Stream)), std::istreambuf_iterator<char>());
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(Bytes.data()), Bytes.size());
    }
    std::printf("%zu inputs run\n", Files.size());
    return Files.empty() ? 1 : 0;
}
