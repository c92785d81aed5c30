// The file-backed registry: keys and values, enumeration, deleting trees,
// concurrent writers, and a corrupt or unreadable file left as it is.
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ole_fixture.h"
#include "winreg.h"
#include <corvane/registry.h>

namespace {

using corvane::test::OleTest;
using corvane::test::ScratchDir;

using RegistryTest = OleTest;

// RegSetValueA creates the key if needed and sets its default value; the status is returned rather
// than asserted, so threads and child processes can use it.
LONG SetDefault(const char* key, const char* value) {
    return RegSetValueA(HKEY_CLASSES_ROOT, key, REG_SZ, value, 0);
}

// Returns the value as text with its stored terminator dropped, or empty on any failure; when
// asked, status reports the open or the query, whichever failed first.
std::string Query(const char* key, const char* name, LONG* status = nullptr) {
    HKEY handle = nullptr;
    LONG result = RegOpenKeyExA(HKEY_CLASSES_ROOT, key, 0, KEY_READ, &handle);
    std::string text;
    if (result == ERROR_SUCCESS) {
        char buffer[256];
        DWORD size = sizeof buffer, type = 0;
        result = RegQueryValueExA(handle, name, nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size);
        // size counts the NUL the values were stored with, so a 2-byte "1" becomes the text "1".
        if (result == ERROR_SUCCESS) text.assign(buffer, size - 1);
        RegCloseKey(handle);
    }
    if (status) *status = result;
    return text;
}

// Lists the subkey names by index until enumeration fails, and answers empty when the key can't be
// opened.
std::vector<std::string> Subkeys(const char* key) {
    std::vector<std::string> names;
    HKEY handle = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key, 0, KEY_READ, &handle) != ERROR_SUCCESS) return names;
    char name[256];
    // The call overwrites chars with the name's length, so it is reset to the buffer size before
    // each index.
    DWORD chars = sizeof name;
    for (DWORD i = 0;
         RegEnumKeyExA(handle, i, name, &chars, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
         ++i, chars = sizeof name)
        names.emplace_back(name, chars);
    RegCloseKey(handle);
    return names;
}

TEST_F(RegistryTest, KeysAndValuesAreKeptInTheFileNamedByTheEnvironment) {
    HKEY key = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CLASSES_ROOT, "CLSID\\{X}\\InprocServer32", 0, nullptr, 0,
                                             KEY_WRITE, nullptr, &key, &disposition));
    // The key did not exist before, so the disposition reports it as created.
    EXPECT_EQ(static_cast<DWORD>(REG_CREATED_NEW_KEY), disposition);
    const char path[] = "/opt/金税/Corvane.so";
    ASSERT_EQ(ERROR_SUCCESS,
              RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(path), sizeof path));
    // A newline, quotes and a backslash must survive the file's text format unchanged.
    const char model[] = "Apartment\n\"quoted\"\\";
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(key, "ThreadingModel", 0, REG_SZ,
                                            reinterpret_cast<const BYTE*>(model), sizeof model));
    RegCloseKey(key);

    // An empty value name reads the default value.
    EXPECT_EQ(path, Query("clsid\\{x}\\inprocserver32", ""));  // names without regard to case
    EXPECT_EQ(model, Query("CLSID\\{X}\\InprocServer32", "threadingmodel"));
    EXPECT_NE(std::string::npos, ScratchDir::Read(registry_).find("[CLSID\\{X}\\InprocServer32]"));
    char file[512];
    // The answer is the path's length, which must be shorter than the buffer for the path to fit.
    ASSERT_LT(RegGetStoreFileA(file, sizeof file), sizeof file);
    EXPECT_EQ(registry_, file);

    // Reading: too small a buffer answers the size needed; a missing value is not found.
    HKEY open = nullptr;
    ASSERT_EQ(ERROR_SUCCESS,
              RegOpenKeyExA(HKEY_CLASSES_ROOT, "CLSID\\{X}\\InprocServer32", 0, KEY_READ, &open));
    char small[4];
    DWORD size = sizeof small;
    // The four-byte buffer is too small, so the call fails and size is set to the bytes needed,
    // the whole stored path.
    EXPECT_EQ(ERROR_MORE_DATA,
              RegQueryValueExA(open, nullptr, nullptr, nullptr, reinterpret_cast<LPBYTE>(small), &size));
    EXPECT_EQ(sizeof path, size);
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegQueryValueExA(open, "Missing", nullptr, nullptr, nullptr, &size));
    char name[64];
    DWORD chars = sizeof name;
    DWORD type = 0;
    // Index 1 is ThreadingModel, the value written after the default value.
    ASSERT_EQ(ERROR_SUCCESS, RegEnumValueA(open, 1, name, &chars, nullptr, &type, nullptr, nullptr));
    EXPECT_EQ("ThreadingModel", std::string(name, chars));
    EXPECT_EQ(static_cast<DWORD>(REG_SZ), type);
    RegCloseKey(open);

    LONG status;
    Query("CLSID\\{Y}", "", &status);
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, status);
    // A made-up handle is refused instead of being used.
    EXPECT_EQ(ERROR_INVALID_HANDLE, RegCloseKey(reinterpret_cast<HKEY>(0x1234)));
}

TEST_F(RegistryTest, EnumeratesInOrderAndDeletesWholeTrees) {
    for (const char* key : {"Root\\B", "Root\\A", "Root\\A\\Deep\\Deeper", "Other"})
        ASSERT_EQ(ERROR_SUCCESS, SetDefault(key, "v"));
    // Subkeys come back in the order they were created, not sorted, so B precedes A.
    EXPECT_EQ((std::vector<std::string>{"B", "A"}), Subkeys("Root"));

    // A plain delete refuses a key that still has subkeys.
    EXPECT_EQ(ERROR_ACCESS_DENIED, RegDeleteKeyA(HKEY_CLASSES_ROOT, "Root\\A"));  // has subkeys
    HKEY deep = nullptr;
    // A handle held inside the tree, used after the delete below to check that it is marked
    // deleted.
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CLASSES_ROOT, "Root\\A\\Deep", 0, KEY_READ, &deep));
    // The lower-case path still removes Root\A and everything under it.
    ASSERT_EQ(ERROR_SUCCESS, RegDeleteTreeA(HKEY_CLASSES_ROOT, "root\\a"));
    EXPECT_EQ(std::vector<std::string>{"B"}, Subkeys("Root"));
    EXPECT_EQ(ERROR_KEY_DELETED, RegSetValueExA(deep, "x", 0, REG_SZ, reinterpret_cast<const BYTE*>("1"), 2));
    RegCloseKey(deep);
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegDeleteTreeA(HKEY_CLASSES_ROOT, "Root\\A"));
    ASSERT_EQ(ERROR_SUCCESS, RegDeleteKeyA(HKEY_CLASSES_ROOT, "Root\\B"));
    // The root key has no default value to delete.
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegDeleteValueA(HKEY_CLASSES_ROOT, nullptr));
    EXPECT_EQ((std::vector<std::string>{"Root", "Other"}), Subkeys(""));
    // A newline in a key name is refused.
    EXPECT_EQ(ERROR_INVALID_PARAMETER, SetDefault("Bad\nName", "v"));
}

// HKEY_CURRENT_USER is a file of the user's own, apart from the classes: made
// 0600, it stays writable when the classes' file is read-only, and neither
// file's keys show in the other.
TEST_F(RegistryTest, TheCurrentUsersKeysLiveInAFileOfTheirOwn) {
    // Writing first creates the classes' file, which is then made read-only for owner and group.
    ASSERT_EQ(ERROR_SUCCESS, SetDefault("CLSID", "v"));
    std::filesystem::permissions(registry_,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Maker", 0, nullptr, 0, KEY_WRITE,
                                             nullptr, &key, nullptr));
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(key, "1001", 0, REG_SZ, reinterpret_cast<const BYTE*>("x"), 2));
    char file[512];
    // The user's key is stored in the user's own file, not the classes' one.
    ASSERT_LT(RegGetKeyStoreFileA(key, file, sizeof file), sizeof file);
    EXPECT_EQ(userRegistry_, file);
    RegCloseKey(key);

    using std::filesystem::perms;
    EXPECT_EQ(perms::owner_read | perms::owner_write, std::filesystem::status(userRegistry_).permissions());
    EXPECT_EQ(perms::owner_read | perms::group_read, std::filesystem::status(registry_).permissions());
    EXPECT_EQ(std::string::npos, ScratchDir::Read(registry_).find("Maker"));
    EXPECT_EQ(std::vector<std::string>{"CLSID"}, Subkeys(""));
    // Deleting the whole classes tree still succeeds while the file is read-only; the user's key
    // is read below to show it is untouched.
    ASSERT_EQ(ERROR_SUCCESS, RegDeleteTreeA(HKEY_CLASSES_ROOT, nullptr));

    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, "software\\maker", 0, KEY_READ, &key));
    char value[8];
    DWORD size = sizeof value;
    EXPECT_EQ(ERROR_SUCCESS,
              RegQueryValueExA(key, "1001", nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size));
    EXPECT_EQ(ERROR_SUCCESS, RegDeleteValueA(key, "1001"));
    RegCloseKey(key);
    // A null subkey deletes every key under HKEY_CURRENT_USER.
    EXPECT_EQ(ERROR_SUCCESS, RegDeleteTreeA(HKEY_CURRENT_USER, nullptr));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &key));
}

// A registry file keeps the mode it was given through every replacement.
TEST_F(RegistryTest, AReplacedFileKeepsItsMode) {
    // Both files are written first so they exist before their modes are set.
    ASSERT_EQ(ERROR_SUCCESS, SetDefault("A", "1"));
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueA(HKEY_CURRENT_USER, "A", REG_SZ, "1", 0));
    using std::filesystem::perms;
    for (const std::string& file : {registry_, userRegistry_})
        std::filesystem::permissions(file, perms::owner_read | perms::owner_write | perms::group_read);
    // These writes replace the files, and the modes must survive.
    ASSERT_EQ(ERROR_SUCCESS, SetDefault("B", "2"));
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueA(HKEY_CURRENT_USER, "B", REG_SZ, "2", 0));
    for (const std::string& file : {registry_, userRegistry_})
        EXPECT_EQ(perms::owner_read | perms::owner_write | perms::group_read,
                  std::filesystem::status(file).permissions())
            << file;
}

// Three processes and three threads each write 15 keys under a parent of their own; every parent
// must end with all 15.
TEST_F(RegistryTest, ConcurrentWritersLoseNoKeys) {
    constexpr int kProcesses = 3, kThreads = 3, kKeys = 15;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        // All children are forked before any thread starts, so each child begins with a single
        // thread.
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int failures = 0;
            for (int k = 0; k < kKeys; ++k) {
                std::string key = "Process" + std::to_string(p) + "\\Key" + std::to_string(k);
                failures += SetDefault(key.c_str(), "x") != ERROR_SUCCESS;
            }
            ::_exit(failures);
        }
        children.push_back(pid);
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int k = 0; k < kKeys; ++k) {
                std::string key = "Thread" + std::to_string(t) + "\\Key" + std::to_string(k);
                EXPECT_EQ(ERROR_SUCCESS, SetDefault(key.c_str(), "x"));
            }
        });
    }
    for (auto& thread : threads) thread.join();
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(pid, ::waitpid(pid, &status, 0));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // The 3 here matches both kProcesses and kThreads.
    for (const char* prefix : {"Process", "Thread"})
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(static_cast<std::size_t>(kKeys), Subkeys((prefix + std::to_string(i)).c_str()).size());
}

TEST_F(RegistryTest, ACorruptFileIsReportedAndNeverWrittenOver) {
    // The quoted value never closes, so the file can't be parsed.
    const std::string garbage = "CORVANE REGISTRY 1\n[CLSID\\{X}]\n@=\"unterminated\n";
    ScratchDir::Write(registry_, garbage);
    LONG status;
    Query("CLSID\\{X}", "", &status);
    EXPECT_EQ(ERROR_REGISTRY_CORRUPT, status);
    EXPECT_EQ(ERROR_REGISTRY_CORRUPT, SetDefault("CLSID\\{Y}", "v"));
    EXPECT_EQ(ERROR_REGISTRY_CORRUPT, RegDeleteTreeA(HKEY_CLASSES_ROOT, "CLSID"));
    // After the refused read, write and delete, the file is byte for byte as written.
    EXPECT_EQ(garbage, ScratchDir::Read(registry_));

    CLSID clsid;
    HRESULT hr = CLSIDFromProgID(u"Some.Thing", &clsid);
    // The COM lookup reports the registry error wrapped as an HRESULT.
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_REGISTRY_CORRUPT), hr);

    ScratchDir::Write(registry_, "not a registry at all");
    EXPECT_EQ(ERROR_REGISTRY_CORRUPT, SetDefault("A", "v"));
    EXPECT_EQ("not a registry at all", ScratchDir::Read(registry_));
}

TEST_F(RegistryTest, AnUnreadableFileIsReported) {
    const std::string directory = scratch_.File("directory");
    // The registry path now names a directory, which can be neither read nor written as a file.
    std::filesystem::create_directory(directory);
    ::setenv("CORVANE_REGISTRY", directory.c_str(), 1);
    EXPECT_EQ(ERROR_REGISTRY_IO_FAILED, SetDefault("A", "v"));
    LONG status;
    Query("A", "", &status);
    EXPECT_EQ(ERROR_REGISTRY_IO_FAILED, status);
}

// A registry file reached through a link is changed where the link leads;
// the link stays, and no temporary file stays beside either.
TEST_F(RegistryTest, ALinkedFileIsWrittenThroughToItsTarget) {
    std::filesystem::create_directory(scratch_.File("real"));
    const std::string target = scratch_.File("real/registry");
    // The file is written first so it exists before it is moved.
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueA(HKEY_CLASSES_ROOT, "Old", REG_SZ, "1", 0));
    std::filesystem::rename(registry_, target);
    // The link is relative, so it resolves against the link's own directory.
    std::filesystem::create_symlink("real/registry", registry_);  // relative to the link's directory

    ASSERT_EQ(ERROR_SUCCESS, SetDefault("New", "2"));
    EXPECT_TRUE(std::filesystem::is_symlink(registry_));
    EXPECT_EQ("1", Query("Old", ""));
    EXPECT_EQ("2", Query("New", ""));
    EXPECT_NE(std::string::npos, ScratchDir::Read(target).find("[New]"));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(scratch_.File("real")))
        names.push_back(entry.path().filename().string());
    // The real directory holds only the target, so no temporary file was left beside it.
    EXPECT_EQ(names, std::vector<std::string>{"registry"});
}

// Keys nested far deeper than the platform allows are refused as corrupt,
// without exhausting the stack while reading or discarding them; creating
// one deeper than the limit is refused too.
TEST_F(RegistryTest, KeysNestedTooDeeplyAreRefused) {
    // One section header 100000 keys deep.
    std::string path = "[k";
    for (int i = 1; i < 100000; ++i) path += "\\k";
    ScratchDir::Write(registry_, "CORVANE REGISTRY 1\n" + path + "]\n");
    LONG status;
    Query("k", "", &status);
    EXPECT_EQ(ERROR_REGISTRY_CORRUPT, status);

    ScratchDir::Write(registry_, "CORVANE REGISTRY 1\n");
    std::string deep = "k";
    // 512 components in all; one more is refused below.
    for (int i = 1; i < 512; ++i) deep += "\\k";
    EXPECT_EQ(ERROR_SUCCESS, SetDefault(deep.c_str(), "deepest"));
    EXPECT_EQ("deepest", Query(deep.c_str(), ""));
    EXPECT_EQ(ERROR_INVALID_PARAMETER, SetDefault((deep + "\\k").c_str(), "too deep"));
}

}  // namespace
