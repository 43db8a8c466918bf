// The XScreenSaver descriptions against the savers' own command lines: every option a
// description can pass (a number at its low, high and default, a boolean set or unset, a
// select's choice, a file or a text) is one the saver takes with --root; and every
// setting a saver takes as an option has a control in its description.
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

#include <fstream>
#include <map>
#include <regex>
#include <sstream>

namespace {

struct Element {
    std::string tag;
    std::map<std::string, std::string> attributes;
};

std::string ReadDescription(const std::string& name)
{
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
        auto get = [&](const char* key) {
            auto it = e.attributes.find(key);
            return it == e.attributes.end() ? std::string() : it->second;
        };
        if (e.tag == "number") {
            EXPECT_NE(get("arg").find('%'), std::string::npos) << get("id");
            for (const char* bound : {"low", "high", "default"})
                with(get("arg"), get(bound));
        } else if (e.tag == "boolean" || e.tag == "option") {
            for (const char* key : {"arg-set", "arg-unset"})
                if (!get(key).empty())
                    with(get(key), "");
        } else if (e.tag == "file") {
            with(get("arg"), "/tmp/picture.dat");
        } else if (e.tag == "string") {
            with(get("arg"), "host.example");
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
        if (!s.label.empty())
            EXPECT_EQ(elements[0].attributes["_label"], s.label);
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
        // and the other way round: each setting has its control
        for (const platform::SettingOption& o : s.table) {
            bool named = xml.find("\"--" + o.name + " ") != std::string::npos || xml.find("\"--" + o.name + "\"") != std::string::npos
                || (!o.off.empty() && xml.find("\"--" + o.off + "\"") != std::string::npos);
            EXPECT_TRUE(named) << "--" << o.name << " has no control";
        }
    }
}
