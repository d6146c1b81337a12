// Unzip and DecryptString of zqCrunch with any input: a damaged file or text
// fails with a message and leaves nothing half-done; what Zip made comes back
// exactly. (A text in the cipher's own form costs a key derivation: those
// runs are slow on purpose.)
#include "FuzzCheck.h"

#include "platform/crunch/CZqCrunch.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string g_dir;

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::string pattern = "/tmp/zqfuzz-crunch-XXXXXX";
    if (const char* tmp = std::getenv("TMPDIR"))
        pattern = std::string(tmp) + "/zqfuzz-crunch-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!::mkdtemp(name.data()))
        std::abort();
    g_dir = name.data();
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(g_dir, ignored);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    CZqCrunch crunch(nullptr);

    // Any bytes as a compressed file: refused unchanged, or restored.
    const std::string file = g_dir + "/packed";
    WriteFile(file, bytes);
    if (crunch.Unzip(file.c_str()) != 0) {
        ZQ_FUZZ_CHECK(*crunch.GetErrorText() != '\0');
        ZQ_FUZZ_CHECK(ReadFile(file) == bytes);
    }
    // What Zip makes, Unzip gives back.
    WriteFile(file, bytes);
    ZQ_FUZZ_CHECK(crunch.Zip(file.c_str(), size ? data[0] % 12 : -1) == 0);
    ZQ_FUZZ_CHECK(crunch.IsZipped(file.c_str()) == 1);
    ZQ_FUZZ_CHECK(crunch.Unzip(file.c_str()) == 0);
    ZQ_FUZZ_CHECK(ReadFile(file) == bytes);

    // Any text as an encrypted one, into output buffers of several sizes.
    const std::string text = bytes.substr(0, bytes.find('\0'));
    for (const int outSize : {1, 17, 4096}) {
        std::vector<char> out(static_cast<std::size_t>(outSize), '\x7F');
        if (crunch.DecryptString(text.c_str(), "key", out.data(), outSize, 0) != 0)
            ZQ_FUZZ_CHECK(out[0] == '\0');
        else
            ZQ_FUZZ_CHECK(std::string(out.data()).size() < static_cast<std::size_t>(outSize));
    }
    return 0;
}
