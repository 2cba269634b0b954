// scratch_folder.cpp -- scratch folders made with mkdtemp and removed through
// std::filesystem (no shell is involved, so no name can be misread).
#include "support/scratch_folder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace test_support {

scratch_folder::scratch_folder(const std::string &prefix) {
    std::error_code error;
    fs::path base = fs::temp_directory_path(error);
    if (error) base = "/tmp";
    std::string pattern = (base / (prefix + "-XXXXXX")).string();
    if (mkdtemp(pattern.data())) folder = pattern;
}

scratch_folder::~scratch_folder() {
    if (ok()) remove_folder(folder);
}

std::vector<std::string> scratch_folder::names() const {
    std::vector<std::string> out;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        out.push_back(it->path().filename().string());
    return out;
}

bool remove_folder(const std::string &path) {
    std::error_code error;
    // A folder without write permission keeps its entries: give it back first.
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, error);
    for (fs::recursive_directory_iterator it(path, fs::directory_options::skip_permission_denied, error), end;
         !error && it != end; it.increment(error))
        if (it->is_directory(error) && !it->is_symlink(error))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
    fs::remove_all(path, error);
    return !error && !fs::exists(fs::symlink_status(path, error));
}

std::string file_contents(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace test_support
