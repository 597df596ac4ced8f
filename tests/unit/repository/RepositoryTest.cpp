// The source tree keeps two promises to its readers: every relative link in its Markdown pages
// leads to a file that exists, and the foundation (common/) includes no Linux adapter.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kSource = MOORLINE_SOURCE_DIR;

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The Markdown pages a reader meets: the README and everything under docs/.
std::vector<fs::path> pages() {
    std::vector<fs::path> found{kSource / "README.md"};
    for (const auto& entry : fs::recursive_directory_iterator(kSource / "docs"))
        if (entry.is_regular_file() && entry.path().extension() == ".md")
            found.push_back(entry.path());
    return found;
}

// Text outside fenced code blocks and inline code spans, where a "](" is no link.
std::string proseOf(const std::string& markdown) {
    std::string prose;
    bool fenced = false;
    std::size_t start = 0;
    while (start < markdown.size()) {
        std::size_t end = markdown.find('\n', start);
        if (end == std::string::npos)
            end = markdown.size();
        const std::string line = markdown.substr(start, end - start);
        if (line.rfind("```", 0) == 0)
            fenced = !fenced;
        else if (!fenced)
            prose += std::regex_replace(line, std::regex("`[^`]*`"), "") + "\n";
        start = end + 1;
    }
    return prose;
}

// Relative link targets of a page, without their "#fragment"; web and mail links are left out.
std::vector<std::string> relativeLinks(const std::string& markdown) {
    static const std::regex link(R"(\]\(([^)\s]+)(?:\s+"[^"]*")?\))");
    std::vector<std::string> targets;
    const std::string prose = proseOf(markdown);
    for (auto it = std::sregex_iterator(prose.begin(), prose.end(), link);
         it != std::sregex_iterator(); ++it) {
        std::string target = (*it)[1];
        if (target.rfind("http://", 0) == 0 || target.rfind("https://", 0) == 0 ||
            target.rfind("mailto:", 0) == 0)
            continue;
        target = target.substr(0, target.find('#'));
        if (!target.empty())
            targets.push_back(target);
    }
    return targets;
}

TEST(Repository, LinkReaderSeesOnlyRelativeTargetsOutsideCode) {
    const std::string page = "See [a](docs/a.md#part), [web](https://example.org/x), [top](#top),\n"
                             "![shot](images/s.png \"title\") and `[not](code.md)`.\n"
                             "```\n[not](fenced.md)\n```\n";
    EXPECT_EQ(relativeLinks(page), (std::vector<std::string>{"docs/a.md", "images/s.png"}));
}

TEST(Repository, EveryRelativeLinkInThePagesLeadsToAFile) {
    std::size_t checked = 0;
    for (const fs::path& page : pages()) {
        for (const std::string& target : relativeLinks(readAll(page))) {
            const fs::path resolved = page.parent_path() / target;
            EXPECT_TRUE(fs::exists(resolved)) << fs::relative(page, kSource).string()
                                              << " links to " << target << ", which does not exist";
            ++checked;
        }
    }
    EXPECT_GT(checked, 0u) << "no links found: the reader is broken";
}

TEST(Repository, TheFoundationIncludesNoLinuxAdapter) {
    for (const auto& entry : fs::recursive_directory_iterator(kSource / "common")) {
        if (!entry.is_regular_file())
            continue;
        const std::string text = readAll(entry.path());
        EXPECT_EQ(text.find("#include \"platform/linux/"), std::string::npos)
            << fs::relative(entry.path(), kSource).string() << " includes a Linux adapter";
    }
}

} // namespace
