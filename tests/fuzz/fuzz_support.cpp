// Fuzz harness set-up: a private folder, silent message boxes, the memory tracker.
#include "fuzz_support.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "engine/core/memory.h"
#include "platform/win32/process.h"

namespace {

std::string g_folder;

// Answers every message box at once, unseen.
int SilentBox(HWND, LPCSTR, LPCSTR, UINT) {
    return IDOK;
}

// Removes the private folder at exit.
void RemoveFolder() {
    std::error_code ec;
    if (!g_folder.empty() && chdir("/") == 0) std::filesystem::remove_all(g_folder, ec);
}

} // namespace

void FuzzSetUp() {
    if (!g_folder.empty()) return;
    std::string pattern = (std::filesystem::temp_directory_path() / "zdfuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data()) || chdir(pattern.c_str()) != 0) {
        perror("fuzz folder");
        abort();
    }
    g_folder = pattern;
    atexit(RemoveFolder);
    ZdSetMessageBoxHandler(SilentBox);
    ZD_MemInit();
}

void FuzzWriteFile(const char* path, const void* data, size_t size) {
    FILE* file = fopen(path, "wb");
    FUZZ_CHECK(file != nullptr);
    FUZZ_CHECK(size == 0 || fwrite(data, size, 1, file) == 1);
    FUZZ_CHECK(fclose(file) == 0);
}
