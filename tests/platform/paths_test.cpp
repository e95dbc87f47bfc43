/*
 * Tests the path helpers: splitting a path into folder, file name, stem and extension, and
 * choosing the settings folder from XDG_CONFIG_HOME or else HOME. They also cover creating and
 * deleting folder trees, including symbolic links, and finding the running executable's folder. A
 * guard saves and restores environment variables around the settings test, and the file-system
 * tests work in a per-process folder under the system temporary directory.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

namespace trv {
namespace {

// One row per input path, holding what each of the four split functions must return; an empty
// string means that part is absent.
struct PathCase {
    const char* path;
    const char* folder;
    const char* name;
    const char* withoutExtension;
    const char* extension;
};

TEST(PathHelpers, SplitPathsAtTheLastSeparatorAndDot) {
    // The path is split at the last separator and the last dot, so "relative/file.tar.gz" yields
    // folder "relative" and extension "gz" only. The backslash row expects an empty folder but
    // still the last backslash-separated name as file name.
    const PathCase cases[] = {
        {"/home/u/data/2026-11-02.csv", "/home/u/data", "2026-11-02.csv", "/home/u/data/2026-11-02", "csv"},
        {"/name", "/", "name", "/name", ""},
        {"relative/file.tar.gz", "relative", "file.tar.gz", "relative/file.tar", "gz"},
        {"file", "", "file", "file", ""},
        {"/home/u/.bashrc", "/home/u", ".bashrc", "/home/u/.bashrc", ""},  // leading dot is no extension
        {"/a.b/file", "/a.b", "file", "/a.b/file", ""},                   // a dot in a folder name is not
        {"\\ARCHIVE\\2026\\F.CSV", "", "F.CSV", "\\ARCHIVE\\2026\\F", "CSV"},  // card paths name their file
        {"/", "", "", "/", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetFolderOfPath(c.path), c.folder) << c.path;
        EXPECT_EQ(GetFileNameOfPath(c.path), c.name) << c.path;
        EXPECT_EQ(RemoveExtension(c.path), c.withoutExtension) << c.path;
        EXPECT_EQ(GetExtension(c.path), c.extension) << c.path;
    }
}

// Saves one environment variable when built and restores it when destroyed, or unsets it if it was
// absent, so the environment comes back as it was even if the test returns early.
class EnvironmentGuard {
public:
    explicit EnvironmentGuard(const char* name) : name_(name) {
        if (const char* v = getenv(name)) saved_ = v, had_ = true;
    }
    ~EnvironmentGuard() { had_ ? setenv(name_, saved_.c_str(), 1) : unsetenv(name_); }
private:
    // This pointer must outlive the guard, and the tests pass string literals.
    const char* name_;
    std::string saved_;
    bool had_ = false;
};

TEST(PathHelpers, SettingsFolderFollowsXdgConfigHomeThenHome) {
    // Both guards are built before any change, so the original values are what they restore.
    EnvironmentGuard xdg("XDG_CONFIG_HOME"), home("HOME");
    setenv("XDG_CONFIG_HOME", "/tmp/xdg", 1);
    EXPECT_EQ(GetAppDataPath(false), "/tmp/xdg/Norvix/TRV340 Configurator");
    EXPECT_EQ(GetAppDataPath(true), "/tmp/xdg/Norvix/TRV340 Configurator/settings.cfg");
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", "/home/eng", 1);
    EXPECT_EQ(GetAppDataPath(false), "/home/eng/.config/Norvix/TRV340 Configurator");
    // A relative XDG_CONFIG_HOME is passed over, and HOME's .config folder is used instead.
    setenv("XDG_CONFIG_HOME", "relative/is/ignored", 1);
    EXPECT_EQ(GetAppDataPath(false), "/home/eng/.config/Norvix/TRV340 Configurator");
    unsetenv("XDG_CONFIG_HOME");
    // With neither variable set there is no folder, and the settings path is empty.
    unsetenv("HOME");
    EXPECT_EQ(GetAppDataPath(true), "");
}

TEST(PathHelpers, CreateAndDeleteFolderTrees) {
    namespace fs = std::filesystem;
    const fs::path base = fs::temp_directory_path() / ("trv-paths-" + std::to_string(getpid()));
    const std::string deep = (base / "a" / "b" / "c").string();
    // All three missing levels below the temporary folder are made in one call.
    EXPECT_TRUE(CreateFolderPath(deep));
    EXPECT_TRUE(CreateFolderPath(deep)) << "an existing folder is success";
    std::ofstream(base / "a" / "file") << "x";
    // Creation fails when a regular file stands where a folder is needed on the path.
    EXPECT_FALSE(CreateFolderPath((base / "a" / "file" / "sub").string())) << "a file is in the way";
    EXPECT_FALSE(CreateFolderPath(""));
    EXPECT_TRUE(DeleteFolderTree(base.string()));
    EXPECT_FALSE(fs::exists(base));
    EXPECT_TRUE(DeleteFolderTree(base.string())) << "a missing folder is no failure";
}

TEST(PathHelpers, DeleteFolderTreeRemovesLinksNotWhatTheyPointTo) {
    namespace fs = std::filesystem;
    const fs::path base = fs::temp_directory_path() / ("trv-links-" + std::to_string(getpid()));
    const fs::path kept = base / "kept";
    const fs::path tree = base / "tree";
    fs::create_directories(kept);
    fs::create_directories(tree / "sub");
    std::ofstream(kept / "file") << "x";
    std::ofstream(tree / "sub" / "file") << "x";
    // There is one link inside the tree and one given directly as the path, and both point at
    // kept, which must survive.
    fs::create_directory_symlink(kept, tree / "sub" / "link");
    fs::create_directory_symlink(kept, base / "top-link");

    EXPECT_TRUE(DeleteFolderTree((base / "top-link").string())) << "a link given as path goes as a link";
    EXPECT_TRUE(DeleteFolderTree(tree.string()));
    EXPECT_FALSE(fs::exists(tree));
    // symlink_status looks at the link itself, while exists on the plain path would follow the
    // link to kept, which still exists.
    EXPECT_FALSE(fs::exists(fs::symlink_status(base / "top-link")));
    EXPECT_TRUE(fs::exists(kept / "file")) << "the folder a link pointed to is untouched";
    fs::remove_all(base);
}

TEST(PathHelpers, ExeFolderIsTheFolderOfThisTest) {
    const std::string folder = GetExeFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    // The returned folder has no trailing slash.
    EXPECT_NE(folder.back(), '/');
}

}  // namespace
}  // namespace trv
