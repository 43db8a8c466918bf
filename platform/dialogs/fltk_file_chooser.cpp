// The file chooser of the FLTK side: Windows filters ("*.bmp;*.dib") in FLTK's terms.
#include "fltk_widgets.h"

#include <FL/Fl_Native_File_Chooser.H>

#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

namespace platform {

using namespace fltk;

namespace {

// "*.bmp;*.dib" as FLTK matches it: "*.*" means every file, and extensions match in
// lower and upper case, as most files from Windows are named one way or the other.
std::string fltk_pattern(const std::string& windows)
{
    std::vector<std::string> parts;
    auto add = [&](std::string p) {
        if (std::find(parts.begin(), parts.end(), p) == parts.end())
            parts.push_back(std::move(p));
    };
    size_t start = 0;
    while (start <= windows.size()) {
        size_t end = std::min(windows.find(';', start), windows.size());
        std::string part;
        for (char ch : windows.substr(start, end - start)) {
            if (ch != '{' && ch != '}' && ch != ',' && ch != '\t' && ch != '\n' && ch != ' ')
                part += ch;
        }
        start = end + 1;
        if (part.empty())
            continue;
        if (part == "*.*" || part == "*")
            return "*";
        std::string lower = part, upper = part;
        for (char& ch : lower)
            ch = char(std::tolower(static_cast<unsigned char>(ch)));
        for (char& ch : upper)
            ch = char(std::toupper(static_cast<unsigned char>(ch)));
        add(lower);
        add(upper);
    }
    if (parts.empty())
        return "*";
    if (parts.size() == 1)
        return parts[0];
    std::string joined = "{";
    for (size_t i = 0; i < parts.size(); ++i)
        joined += (i ? "," : "") + parts[i];
    return joined + "}";
}

// FLTK shows a filter as "name(pattern)" and reads the pattern from the first '(' on, so
// a name such as "Bitmap files (*.bmp)" would hide every file. Its trailing "(...)" goes
// (FLTK shows the pattern itself); other parentheses become brackets.
std::string fltk_filter_name(const std::string& description)
{
    std::string name = description;
    size_t open = name.rfind('(');
    if (open != std::string::npos && !name.empty() && name.back() == ')')
        name.erase(open);
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    for (char& ch : name) {
        if (ch == '(')
            ch = '[';
        else if (ch == ')')
            ch = ']';
        else if (ch == '\t' || ch == '\n')
            ch = ' ';
    }
    return name + " ";
}

} // namespace

std::optional<std::string> choose_open_file(const std::string& title,
                                            const std::vector<std::pair<std::string, std::string>>& filters,
                                            const std::string& initial_path)
{
    if (!open_display())
        return std::nullopt;
    // FLTK's own chooser: the GTK one would sit below a modal FLTK dialog when no window
    // manager stacks them, and looks the same everywhere this way.
    Fl::option(Fl::OPTION_FNFC_USES_GTK, false);
    std::optional<FltkPreferencesNowhere> nowhere(std::in_place);
    Fl_Native_File_Chooser chooser(Fl_Native_File_Chooser::BROWSE_FILE);
    nowhere.reset();
    chooser.title(title.c_str());
    std::string filter;
    for (const auto& [description, pattern] : filters) {
        filter += fltk_filter_name(description) + "\t" + fltk_pattern(pattern) + "\n";
    }
    if (!filter.empty())
        chooser.filter(filter.c_str());
    if (!initial_path.empty()) {
        size_t slash = initial_path.rfind('/');
        if (slash != std::string::npos) {
            std::string dir = slash == 0 ? "/" : initial_path.substr(0, slash);
            chooser.directory(dir.c_str());
            // FLTK's chooser takes a preset file name against the current folder, not
            // against the one just given: the whole path keeps the folder.
            chooser.preset_file(initial_path.c_str());
        } else {
            chooser.preset_file(initial_path.c_str());
        }
    }
    if (chooser.show() != 0 || !chooser.filename() || !*chooser.filename())
        return std::nullopt;
    return std::string(chooser.filename());
}

} // namespace platform
