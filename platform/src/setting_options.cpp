/*
 * Turns command-line options described by a table into section, key and value settings, and
 * formats the usage and error texts that go with them. take_setting_options walks the arguments,
 * looks each name up in the table and has stored_value check the text and bring it into its stored
 * form. Arguments the table does not know stay behind, in their order, for the caller to handle.
 * The first bad option ends the parse with a reason.
 */
#include "platform/setting_options.h"

#include "platform/version.h"

#include <charconv>
#include <cstdio>

namespace platform {

namespace {

// "Black plastic", "black-plastic" and "BLACK_PLASTIC" name the same choice.
std::string choice_key(const std::string& word)
{
    std::string k;
    for (char c : word) {
        if (c == ' ' || c == '-' || c == '_')
            continue;
        k += (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
    }
    return k;
}

// from_chars takes a leading minus but no plus sign or space, and reports overflow through ec.
// Requiring ptr to reach the end refuses trailing text, so "12x" gives nullopt rather than 12.
std::optional<int> whole_number(const std::string& text)
{
    int v = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, v);
    if (text.empty() || ec != std::errc() || ptr != end)
        return std::nullopt;
    return v;
}

std::string choice_list(const std::vector<std::string>& choices)
{
    std::string list;
    for (size_t i = 0; i < choices.size(); ++i) {
        if (i)
            list += i + 1 == choices.size() ? " or " : ", ";
        list += "\"" + choices[i] + "\"";
    }
    return list;
}

// The stored value of `text` for an option that takes one; nullopt with the reason.
std::optional<std::string> stored_value(const SettingOption& o, const std::string& text, std::string* why)
{
    const std::string flag = "--" + o.name;
    switch (o.kind) {
    case SettingOption::Kind::Number: {
        auto n = whole_number(text);
        if (!n || *n < o.min || *n > o.max) {
            *why = flag + " wants a whole number from " + std::to_string(o.min) + " to " + std::to_string(o.max)
                + ", not \"" + text + "\"";
            return std::nullopt;
        }
        // Written back from the parsed number, so "007" is stored as "7".
        return std::to_string(*n);
    }
    case SettingOption::Kind::Choice: {
        // The position is tried before the words. A number out of range falls through to them:
        // with the choices "10" and "20", the text "20" is no valid index but matches the second
        // word, so "1" is stored.
        if (auto n = whole_number(text); n && *n >= 0 && size_t(*n) < o.choices.size())
            return std::to_string(*n);
        for (size_t i = 0; i < o.choices.size(); ++i)
            if (!text.empty() && choice_key(text) == choice_key(o.choices[i]))
                return std::to_string(i);
        *why = flag + " wants " + choice_list(o.choices) + " (or its number from 0), not \"" + text + "\"";
        return std::nullopt;
    }
    case SettingOption::Kind::Text:
        for (char c : text)
            if (c == '\n' || c == '\r' || c == '\0') {
                *why = flag + " cannot take a line break";
                return std::nullopt;
            }
        return text;
    case SettingOption::Kind::Flag:
        break;
    }
    *why = flag + " takes no value";
    return std::nullopt;
}

} // namespace

// An empty vector means that no option of the table was given; nullopt means that one was bad.
// Values keep the command line's order, and a repeated option yields one entry each time.
std::optional<std::vector<SettingValue>> take_setting_options(std::vector<std::string>& args,
                                                              const SettingOptions& table,
                                                              std::string* error)
{
    std::vector<SettingValue> values;
    std::vector<std::string> rest;
    auto refuse = [&](const std::string& why) -> std::optional<std::vector<SettingValue>> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // The size test leaves a bare "--" among the other arguments; it does not end the options,
        // so later ones are still parsed.
        if (arg.size() < 3 || arg.compare(0, 2, "--") != 0) {
            rest.push_back(arg);
            continue;
        }
        size_t eq = arg.find('=');
        // For "--size=5" eq is 6, so the name is the 4 characters from index 2.
        std::string name = arg.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
        const SettingOption* option = nullptr;
        bool on = true;
        for (const SettingOption& o : table) {
            if (o.name == name) {
                option = &o;
                break;
            }
            // A flag answers to two names: its own stores "1", its `off` name stores "0".
            if (o.kind == SettingOption::Kind::Flag && o.off == name) {
                option = &o;
                on = false;
                break;
            }
        }
        if (!option) {
            rest.push_back(arg);
            continue;
        }
        if (option->kind == SettingOption::Kind::Flag) {
            if (eq != std::string::npos)
                return refuse("--" + name + " takes no value");
            values.push_back({option->section, option->key, on ? "1" : "0"});
            continue;
        }
        std::string text;
        if (eq != std::string::npos) {
            text = arg.substr(eq + 1);
        } else if (i + 1 < args.size()) {
            // The next argument is taken as it stands, even with a leading dash, so a negative
            // number can follow its option. Moving i on keeps it from being read again as an
            // argument.
            text = args[++i];
        } else {
            return refuse("--" + name + " wants " + (option->meta.empty() ? "a value" : option->meta));
        }
        std::string why;
        std::optional<std::string> stored = stored_value(*option, text, &why);
        if (!stored)
            return refuse(why);
        values.push_back({option->section, option->key, *stored});
    }
    // Reached only when every option was good: each refusal returns earlier and leaves the
    // caller's args as they were.
    args = std::move(rest);
    return values;
}

std::string setting_options_usage(const SettingOptions& table)
{
    std::string text;
    for (const SettingOption& o : table) {
        std::string left = "  --" + o.name;
        switch (o.kind) {
        case SettingOption::Kind::Flag: left += ", --" + o.off; break;
        case SettingOption::Kind::Number:
            left += " " + (o.meta.empty() ? std::string("N") : o.meta);
            break;
        case SettingOption::Kind::Choice: {
            if (!o.meta.empty()) {
                left += " " + o.meta;
                break;
            }
            std::string words;
            for (const std::string& c : o.choices)
                words += (words.empty() ? "" : "|") + c;
            left += " " + words;
            break;
        }
        case SettingOption::Kind::Text: left += " " + (o.meta.empty() ? std::string("TEXT") : o.meta); break;
        }
        std::string help = o.help;
        if (o.kind == SettingOption::Kind::Number)
            help += " (" + std::to_string(o.min) + " to " + std::to_string(o.max) + ")";
        // Help starts at column 28: a left part of 10 characters gets 18 spaces. From 28
        // characters on there is no room for a gap, so the help goes on a line of its own with the
        // same indent.
        if (left.size() < 28)
            text += left + std::string(28 - left.size(), ' ') + help + "\n";
        else
            text += left + "\n" + std::string(28, ' ') + help + "\n";
    }
    return text;
}

// A letter must follow the dashes, so neither "--" nor "--5" counts.
bool is_long_option(const std::string& arg)
{
    return arg.size() > 2 && arg[0] == '-' && arg[1] == '-'
        && ((arg[2] >= 'a' && arg[2] <= 'z') || (arg[2] >= 'A' && arg[2] <= 'Z'));
}

// A slash counts as well as a dash, but a lone "-" or "/" is a plain argument.
bool looks_like_switch(const std::string& arg)
{
    return arg.size() > 1 && (arg[0] == '-' || arg[0] == '/');
}

std::string leftover_argument_error(const std::string& arg)
{
    return (looks_like_switch(arg) ? "unknown option \"" : "unexpected argument \"") + arg + "\"";
}

int print_version(const std::string& program)
{
    std::printf("%s %s\n", program.c_str(), kVersion);
    return 0;
}

// Only prints and returns 2; ending the program with that status is left to the caller.
int usage_error(const std::string& program, const std::string& why, const std::string& usage)
{
    std::fprintf(stderr, "%s: %s\n\n%s", program.c_str(), why.c_str(), usage.c_str());
    return 2;
}

} // namespace platform
