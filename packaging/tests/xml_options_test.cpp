// The XScreenSaver descriptions and the manual pages against the savers' option tables,
// which are the one source of their settings (--help prints from them): every option a
// description can pass (a number at its low, high and default, a boolean set or unset, a
// select's choice, a file or a text) is one the saver takes with --root; every setting a
// saver takes as an option has a control of its kind in its description; and each manual
// page's list of settings is the table's, in its order.
#include "Config.h"
#include "app/CommandLine.h"
#include "app/Settings.h"
#include "hexsav.h"
#include "resources.h"
#include "saver/CommandLine.h"
#include "saver/Settings.h"
#include "shell/Settings.h"

#include "platform/host.h"
#include "platform/setting_options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

namespace {

struct Element {
    std::string tag;
    std::map<std::string, std::string> attributes;
};

// The panel savers-add-to-xscreensaver writes for a kvpack saver of the user's own: a
// here-document in the script, read with each of its $(...) as this name.
constexpr const char* kKvpackPanel = "kvpack-saver";

std::string ReadDescription(const std::string& name)
{
    if (name == kKvpackPanel) {
        std::ifstream in(SAVERS_ADD_SCRIPT);
        std::string xml;
        bool inside = false;
        for (std::string line; std::getline(in, line);) {
            if (inside && line == "XML")
                break;
            if (inside)
                xml += line + "\n";
            inside |= line.ends_with("<<XML");
        }
        return std::regex_replace(xml, std::regex(R"(\$\([^()]*\))"), kKvpackPanel);
    }
    std::ifstream in(std::string(SAVERS_XML_DIR) + "/" + name + ".xml");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The elements in order; a tag that is not closed, or closed out of turn, fails the test.
std::vector<Element> Elements(const std::string& xml)
{
    std::vector<Element> elements;
    std::vector<std::string> open;
    static const std::regex tag(R"re(<(/?)([A-Za-z_][\w-]*)((?:\s+[\w-]+\s*=\s*"[^"]*")*)\s*(/?)>)re");
    static const std::regex attribute(R"re(([\w-]+)\s*=\s*"([^"]*)")re");
    std::string body = std::regex_replace(xml, std::regex(R"(<\?[^>]*\?>)"), "");
    for (auto it = std::sregex_iterator(body.begin(), body.end(), tag); it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        if (m[1] == "/") {
            EXPECT_FALSE(open.empty()) << "</" << m[2] << "> closes nothing";
            if (!open.empty()) {
                EXPECT_EQ(open.back(), m[2]) << "</" << m[2] << "> closes <" << open.back() << ">";
                open.pop_back();
            }
            continue;
        }
        Element e {m[2], {}};
        const std::string attrs = m[3];
        for (auto a = std::sregex_iterator(attrs.begin(), attrs.end(), attribute); a != std::sregex_iterator(); ++a)
            e.attributes[(*a)[1]] = (*a)[2];
        if (m[4] != "/")
            open.push_back(e.tag);
        elements.push_back(std::move(e));
    }
    EXPECT_TRUE(open.empty()) << "<" << (open.empty() ? "" : open.back()) << "> is never closed";
    // Markup the scanner does not understand would hide options: no other '<' is left.
    std::string rest = std::regex_replace(body, tag, "");
    EXPECT_EQ(rest.find('<'), std::string::npos) << rest.substr(rest.find('<'), 40);
    return elements;
}

std::string Attribute(const Element& e, const char* key)
{
    auto it = e.attributes.find(key);
    return it == e.attributes.end() ? std::string() : it->second;
}

std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

// Each command line the description can give the saver, after its --root.
std::vector<std::vector<std::string>> CommandLines(const std::vector<Element>& elements)
{
    std::vector<std::vector<std::string>> lines;
    auto with = [&](const std::string& arg, const std::string& value) {
        std::string line = arg;
        size_t at = line.find('%');
        if (at != std::string::npos)
            line.replace(at, 1, value);
        lines.push_back(Words(line));
    };
    for (const Element& e : elements) {
        if (e.tag == "number") {
            EXPECT_NE(Attribute(e, "arg").find('%'), std::string::npos) << Attribute(e, "id");
            for (const char* bound : {"low", "high", "default"})
                with(Attribute(e, "arg"), Attribute(e, bound));
        } else if (e.tag == "boolean" || e.tag == "option") {
            for (const char* key : {"arg-set", "arg-unset"})
                if (!Attribute(e, key).empty())
                    with(Attribute(e, key), "");
        } else if (e.tag == "file") {
            with(Attribute(e, "arg"), "/tmp/picture.dat");
        } else if (e.tag == "string") {
            with(Attribute(e, "arg"), "host.example");
        }
    }
    return lines;
}

std::string Join(const std::vector<std::string>& words)
{
    std::string s;
    for (const auto& w : words)
        s += (s.empty() ? "" : " ") + w;
    return s;
}

// What the saver's parser says of `--root` and the words: empty when it takes them.
using Parser = std::string (*)(std::vector<std::string>);

std::string TakenByTable(std::vector<std::string> args, const platform::SettingOptions& table)
{
    std::string error;
    if (!platform::take_setting_options(args, table, &error))
        return error;
    if (!platform::take_host_options(args, &error))
        return error;
    return args.empty() ? std::string() : "left over: " + Join(args);
}

std::string Tizmo(std::vector<std::string> args) { return TakenByTable(std::move(args), tizmo::SettingOptions()); }

std::string Kvsave(std::vector<std::string> args)
{
    std::string error;
    auto command = kvsave::ParseCommandLine(args, &error);
    if (!command)
        return error;
    return command->mode == kvsave::SaverCommand::Mode::Host ? "" : "not a hosted run";
}

std::string Hexsav(std::vector<std::string> args)
{
    std::string error;
    if (!platform::take_host_options(args, &error))
        return error;
    Launch l = ParseLaunch(args, true);
    return l.mode == Launch::Mode::Saver ? std::string() : l.error;
}

std::string Reelix(std::vector<std::string> args)
{
    std::string why = TakenByTable(std::move(args), reelix::SettingOptions());
    if (why.empty() && reelix::ParseCommand({}, true).command != reelix::ECommand::Saver)
        why = "not a saver run";
    return why;
}

// The controls that pass the option, by tag: a number for a number, a file for a FILE
// and a string for other text, ticks or a select's options for a flag or a choice.
// Empty when they are right; else what is wrong.
std::string ControlProblem(const platform::SettingOption& o, const std::vector<Element>& elements)
{
    using Kind = platform::SettingOption::Kind;
    std::vector<std::string> tags;
    switch (o.kind) {
    case Kind::Number: tags = {"number"}; break;
    case Kind::Text: tags = {o.meta == "FILE" ? "file" : "string"}; break;
    case Kind::Flag: tags = {"boolean", "option"}; break;
    case Kind::Choice: tags = {"option"}; break;
    }
    const bool takes_value = o.kind == Kind::Number || o.kind == Kind::Text;
    int controls = 0;
    for (const Element& e : elements)
        for (const char* key : {"arg", "arg-set", "arg-unset"}) {
            const std::string arg = Attribute(e, key);
            std::vector<std::string> words = Words(arg);
            if (words.empty() || (words[0] != "--" + o.name && (o.off.empty() || words[0] != "--" + o.off)))
                continue;
            ++controls;
            if (std::find(tags.begin(), tags.end(), e.tag) == tags.end())
                return "passed by a <" + e.tag + ">, not a <" + tags[0] + ">";
            if (takes_value && (words.size() != 2 || words[1] != "%"))
                return "<" + e.tag + "> passes \"" + arg + "\", not \"--" + o.name + " %\"";
        }
    return controls ? std::string() : "has no control";
}

struct Saver {
    const char* description;
    std::string label;   // the saver's own name, as its resources give it
    Parser parse;
    const platform::SettingOptions& table;
};

} // namespace

TEST(XmlOptions, EveryOptionOfADescriptionIsTakenBySaver)
{
    const Saver savers[] = {
        {"tizmo_32", "TIZMO", Tizmo, tizmo::SettingOptions()},   // its dialog's "TIZMO Screen Saver"
        {"kvsave-sample", "", Kvsave, kvsave::SettingOptions()}, // the scene's title: the e2e test
        {kKvpackPanel, "", Kvsave, kvsave::SettingOptions()},
        {"hexsav", res::kAppTitle, Hexsav, SettingOptions()},
        {"reelix", "Reelix", Reelix, reelix::SettingOptions()},
    };
    for (const Saver& s : savers) {
        SCOPED_TRACE(s.description);
        const std::string xml = ReadDescription(s.description);
        ASSERT_FALSE(xml.empty());
        std::vector<Element> elements = Elements(xml);
        ASSERT_FALSE(elements.empty());
        EXPECT_EQ(elements[0].tag, "screensaver");
        EXPECT_EQ(elements[0].attributes["name"], s.description);
        if (!s.label.empty()) {
            EXPECT_EQ(elements[0].attributes["_label"], s.label);
        }
        bool root = false;
        for (const Element& e : elements)
            root |= e.tag == "command" && e.attributes.count("arg") && e.attributes.at("arg") == "--root";
        EXPECT_TRUE(root) << "no <command arg=\"--root\"/>";

        std::vector<std::vector<std::string>> lines = CommandLines(elements);
        EXPECT_FALSE(lines.empty());
        for (std::vector<std::string> words : lines) {
            words.insert(words.begin(), "--root");
            EXPECT_EQ(s.parse(words), "") << Join(words);
        }
        // and the other way round: each setting has its control, of its kind
        for (const platform::SettingOption& o : s.table)
            EXPECT_EQ(ControlProblem(o, elements), "") << "--" << o.name;
    }
}

namespace {

// The settings a saver runs with, read from `profile`, as one line to compare.
using Reader = std::string (*)(const platform::Profile&);

std::string TizmoRead(const platform::Profile& p)
{
    tizmo::TizmoSettings s = tizmo::ReadSettings(p);
    return "delay " + std::to_string(s.Delay) + " zmax " + std::to_string(s.Zmax) + " zmin " + std::to_string(s.Zmin)
        + " name " + std::to_string(s.Name);
}

std::string KvsaveRead(const platform::Profile& p) { return "speed " + std::to_string(kvsave::ReadSpeed(p)); }

std::string HexsavRead(const platform::Profile& p)
{
    StoredSettings s = ReadStoredSettings(p);
    int v[] = {s.iBackColor, s.iFrontColor, s.iSurface, s.iTexQuality, s.iTexStyle, s.bShadow, s.bGround, s.iSpeed, s.iSize, s.iModel};
    std::string line;
    for (int x : v)
        line += std::to_string(x) + " ";
    return line + "bitmap '" + s.strBitmapFile + "'";
}

std::string ReelixRead(const platform::Profile& p)
{
    reelix::CSettings s = reelix::ReadSaverSettings(p);
    return "film '" + s.strFile + "' bouncing " + std::to_string(s.bBouncing) + " fast " + std::to_string(s.bFast)
        + " reverse " + std::to_string(s.bAutoReverse) + " left '" + s.strLeft + "' right '" + s.strRight + "'";
}

struct Panel {
    const char* description;
    const platform::SettingOptions& table;
    Reader read;
};

const Panel kPanels[] = {
    {"tizmo_32", tizmo::SettingOptions(), TizmoRead},
    {"kvsave-sample", kvsave::SettingOptions(), KvsaveRead},
    {kKvpackPanel, kvsave::SettingOptions(), KvsaveRead},
    {"hexsav", SettingOptions(), HexsavRead},
    {"reelix", reelix::SettingOptions(), ReelixRead},
};

// What XScreenSaver's panel passes when every control shows its default (measured with
// xscreensaver-settings 6.06): a number at its default, a boolean with both arguments
// unticked, a select's first option. Numbers at their default are not passed at all by
// the panel; they are here, so that their value is checked too.
std::vector<std::string> DefaultArguments(const std::vector<Element>& elements)
{
    std::vector<std::string> args;
    bool first_option = false;
    for (const Element& e : elements) {
        std::string line;
        if (e.tag == "number") {
            line = Attribute(e, "arg");
            line.replace(line.find('%'), 1, Attribute(e, "default"));
        } else if (e.tag == "boolean") {
            line = Attribute(e, "arg-unset");
        } else if (e.tag == "select") {
            first_option = true;
        } else if (e.tag == "option" && first_option) {
            line = Attribute(e, "arg-set");
            first_option = false;
        }
        for (const std::string& w : Words(line))
            args.push_back(w);
    }
    return args;
}

} // namespace

// Under XScreenSaver no settings file is read, so the panel's defaults must be the
// saver's own: what the panel shows before anything is changed is what runs.
TEST(XmlOptions, PanelDefaultsAreTheBuiltInDefaults)
{
    const platform::Profile none(std::filesystem::path(SAVERS_XML_DIR) / "no such settings file.ini");
    for (const Panel& panel : kPanels) {
        SCOPED_TRACE(panel.description);
        std::vector<std::string> args = DefaultArguments(Elements(ReadDescription(panel.description)));
        std::string error;
        auto values = platform::take_setting_options(args, panel.table, &error);
        ASSERT_TRUE(values) << error;
        EXPECT_TRUE(args.empty()) << Join(args);
        platform::Profile defaults = none;
        defaults.set_overrides(*values);
        EXPECT_EQ(panel.read(defaults), panel.read(none));
    }
}

// Every value of every setting has its control, and each control passes its value: a
// boolean both ways, every option of a select (the default one too), every choice and
// both sides of every flag.
TEST(XmlOptions, EveryValueCanBeChosenAndIsPassed)
{
    for (const Panel& panel : kPanels) {
        SCOPED_TRACE(panel.description);
        std::vector<Element> elements = Elements(ReadDescription(panel.description));
        std::vector<std::string> passed;
        for (const Element& e : elements) {
            if (e.tag == "boolean") {
                EXPECT_FALSE(Attribute(e, "arg-set").empty()) << Attribute(e, "id");
                EXPECT_FALSE(Attribute(e, "arg-unset").empty()) << Attribute(e, "id");
            }
            if (e.tag == "option") {
                EXPECT_FALSE(Attribute(e, "arg-set").empty()) << "option " << Attribute(e, "id") << " passes nothing";
            }
            for (const char* key : {"arg-set", "arg-unset"})
                if (!Attribute(e, key).empty())
                    passed.push_back(Attribute(e, key));
        }
        auto offered = [&](const std::string& line) {
            return std::find(passed.begin(), passed.end(), line) != passed.end();
        };
        for (const platform::SettingOption& o : panel.table) {
            if (o.kind == platform::SettingOption::Kind::Flag) {
                EXPECT_TRUE(offered("--" + o.name)) << "--" << o.name;
                EXPECT_TRUE(offered("--" + o.off)) << "--" << o.off;
            } else if (o.kind == platform::SettingOption::Kind::Choice) {
                for (std::string c : o.choices) {
                    // as the panel spells a material: "Black plastic" is black-plastic
                    for (char& ch : c)
                        ch = ch == ' ' ? '-' : char(std::tolower(static_cast<unsigned char>(ch)));
                    EXPECT_TRUE(offered("--" + o.name + " " + c)) << "--" << o.name << " " << c;
                }
            }
        }
    }
}

namespace {

// A manual page's list entry: the tag line after .TP and the text below it.
struct ManEntry {
    std::string tag;
    std::string text;
};

// The .TP entries of each .SS subsection, by its heading.
std::map<std::string, std::vector<ManEntry>> ManSubsections(const std::string& page)
{
    std::ifstream in(std::string(SAVERS_MAN_DIR) + "/" + page);
    EXPECT_TRUE(in) << page;
    std::map<std::string, std::vector<ManEntry>> subsections;
    std::vector<ManEntry>* entries = nullptr;
    bool tag_next = false;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with(".SH")) {
            entries = nullptr;
        } else if (line.starts_with(".SS ")) {
            entries = &subsections[line.substr(4)];
        } else if (entries && line == ".TP") {
            tag_next = true;
        } else if (entries && tag_next) {
            entries->push_back({line, ""});
            tag_next = false;
        } else if (entries && !entries->empty() && !line.starts_with(".PP")) {
            entries->back().text += line + "\n";
        }
    }
    return subsections;
}

// The text of the FILES entry for the settings file (the .ini).
std::string ManSettingsFile(const std::string& page)
{
    std::ifstream in(std::string(SAVERS_MAN_DIR) + "/" + page);
    std::string text;
    bool files = false, ini = false;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with(".SH"))
            files = line == ".SH FILES";
        else if (files && line.starts_with(".I "))
            ini = line.ends_with(".ini");
        else if (files && ini && !line.starts_with("."))
            text += line + "\n";
    }
    return text;
}

// As roff writes a word: every '-' as "\-".
std::string Roff(const std::string& word)
{
    std::string out;
    for (char c : word)
        out += c == '-' ? std::string("\\-") : std::string(1, c);
    return out;
}

// The entry's tag as the page writes it, from the table: .BI for an option with a value
// (its name as --help gives it), .BR for the two words of a flag or the choices.
std::string ManTag(const platform::SettingOption& o)
{
    using Kind = platform::SettingOption::Kind;
    const std::string option = "\\-\\-" + Roff(o.name);
    auto value = [&](const char* fallback) { return " \" " + (o.meta.empty() ? fallback : o.meta) + "\""; };
    switch (o.kind) {
    case Kind::Flag: return ".BR " + option + " \", \" \\-\\-" + Roff(o.off);
    case Kind::Number: return ".BI " + option + value("N");
    case Kind::Text: return ".BI " + option + value("TEXT");
    case Kind::Choice:
        if (!o.meta.empty())
            return ".BI " + option + value("");
        std::string words;
        for (const std::string& c : o.choices)
            words += (words.empty() ? "" : "|") + Roff(c);
        return ".BR " + option + " \" " + words + "\"";
    }
    return {};
}

// What the entry's text must say: a number's range, or the numbers of the choices when
// the tag does not list them.
std::string ManRange(const platform::SettingOption& o)
{
    using Kind = platform::SettingOption::Kind;
    if (o.kind == Kind::Number)
        return Roff(std::to_string(o.min)) + " to " + Roff(std::to_string(o.max));
    if (o.kind == Kind::Choice && !o.meta.empty())
        return "0 to " + std::to_string(o.choices.size() - 1);
    return {};
}

// Whether the text has `words`, not as part of a longer word or number ("1 to 100" is
// not "1 to 10", "Zmin" is not "min").
bool Says(const std::string& text, const std::string& words)
{
    if (words.empty())
        return true;
    auto inner = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
    for (size_t at = text.find(words); at != std::string::npos; at = text.find(words, at + 1)) {
        const size_t end = at + words.size();
        if ((at == 0 || !inner(text[at - 1])) && (end == text.size() || !inner(text[end])))
            return true;
    }
    return false;
}

// What is wrong with a list of the settings file's keys ("[Film] Name; [Config] Bouncing,
// Fast"): each option's key must be there, after its section's name and before the next
// one. Empty when all are.
std::string KeysProblem(std::string text, const platform::SettingOptions& table)
{
    for (char& c : text)
        c = c == '\n' ? ' ' : c;
    std::string problem;
    for (const platform::SettingOption& o : table) {
        const size_t at = text.find("[" + o.section + "]");
        const size_t end = at == std::string::npos ? at : text.find('[', at + 1);
        if (at == std::string::npos || !Says(text.substr(at, end - at), o.key))
            problem += " [" + o.section + "] " + o.key;
    }
    return problem.empty() ? problem : "does not name" + problem;
}

// Where each saver's settings are written down besides its table: its manual page and
// its row in README's table of settings files.
struct Documented {
    const char* page;
    const char* readme;
    const platform::SettingOptions& table;
};

const Documented kDocumented[] = {
    {"tizmo_32.6", "tizmo_32", tizmo::SettingOptions()},
    {"kvsave.6", "kvsave", kvsave::SettingOptions()},
    {"hexsav.6", "hexsav", SettingOptions()},
    {"reelix.6", "reelix", reelix::SettingOptions()},
};

} // namespace

// Each manual page has a subsection of OPTIONS that lists the saver's settings: exactly
// the table's options, in its order, each with its value's name and its range; and its
// FILES name each one's key in the settings file. A setting added to the table fails
// here until its page has it.
TEST(ManOptions, SettingsListIsTheOptionTable)
{
    for (const Documented& p : kDocumented) {
        SCOPED_TRACE(p.page);
        ASSERT_FALSE(p.table.empty());
        const std::string first = ManTag(p.table[0]);
        const std::vector<ManEntry>* list = nullptr;
        const auto subsections = ManSubsections(p.page);
        for (const auto& [heading, entries] : subsections)
            for (const ManEntry& e : entries)
                if (e.tag == first)
                    list = &entries;
        ASSERT_TRUE(list) << "no .SS subsection has the entry " << first;
        std::string want, have;
        for (const platform::SettingOption& o : p.table)
            want += ManTag(o) + "\n";
        for (const ManEntry& e : *list)
            have += e.tag + "\n";
        EXPECT_EQ(have, want);
        EXPECT_EQ(KeysProblem(ManSettingsFile(p.page), p.table), "") << "FILES";
        for (const platform::SettingOption& o : p.table)
            for (const ManEntry& e : *list)
                if (e.tag == ManTag(o)) {
                    EXPECT_TRUE(Says(e.text, ManRange(o))) << e.tag << " does not say " << ManRange(o);
                }
    }
}

// README's table of the settings files names every option's key.
TEST(ReadmeOptions, SettingsFilesNameEveryKey)
{
    std::ifstream in(SAVERS_README);
    std::stringstream readme;
    readme << in.rdbuf();
    ASSERT_FALSE(readme.str().empty());
    for (const Documented& r : kDocumented) {
        SCOPED_TRACE(r.readme);
        std::string row;
        std::istringstream lines(readme.str());
        for (std::string line; std::getline(lines, line);)
            if (line.starts_with(std::string("| ") + r.readme + " |") && line.find(".ini`") != std::string::npos)
                row = line;
        ASSERT_FALSE(row.empty()) << "no row \"| " << r.readme << " | ....ini`\" in README.md";
        EXPECT_EQ(KeysProblem(row, r.table), "");
    }
}
