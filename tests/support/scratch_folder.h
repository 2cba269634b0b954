// scratch_folder.h -- a new folder of a test's own under the system's place for
// temporary files, removed with all it holds when the record goes: tests write
// only there.
#pragma once

#include <string>
#include <vector>

namespace test_support {

class scratch_folder {
public:
    // "prefix-XXXXXX" under std::filesystem::temp_directory_path(); path() is
    // empty when the folder cannot be made (ok() then says false).
    explicit scratch_folder(const std::string &prefix = "vur-test");
    ~scratch_folder();
    scratch_folder(const scratch_folder &) = delete;
    scratch_folder &operator=(const scratch_folder &) = delete;

    bool ok() const { return !folder.empty(); }
    const std::string &path() const { return folder; }
    // The path of `name` inside the folder.
    std::string operator/(const std::string &name) const { return folder + "/" + name; }
    // The names of what the folder holds (not . and ..), in no set order.
    std::vector<std::string> names() const;

private:
    std::string folder;
};

// Removes a folder and all it holds, also where a test has taken the write
// permission off a folder inside it; false when something stays.
bool remove_folder(const std::string &path);

// A whole file as bytes; empty when it cannot be read.
std::string file_contents(const std::string &path);

} // namespace test_support
