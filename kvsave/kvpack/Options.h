#pragma once
// The few options kvpack's commands share: "-o FILE", "--name VALUE" and plain operands.

#include "kvpack/Commands.h"

#include <map>
#include <set>

namespace kvpack {

struct Options {
    std::map<std::string, std::string> values;
    std::vector<std::string> operands;

    // `known` lists the options that take a value. False (with *error) for anything else.
    bool Parse(const Args& args, const std::set<std::string>& known, std::string* error)
    {
        for (size_t i = 0; i < args.size(); ++i) {
            const std::string& a = args[i];
            if (a.size() > 1 && a[0] == '-') {
                if (!known.count(a)) {
                    *error = "unknown option " + a;
                    return false;
                }
                if (i + 1 >= args.size()) {
                    *error = a + " needs a value";
                    return false;
                }
                values[a] = args[++i];
            } else {
                operands.push_back(a);
            }
        }
        return true;
    }
    bool Has(const std::string& name) const { return values.count(name) != 0; }
    std::string Get(const std::string& name, const std::string& fallback = {}) const
    {
        auto it = values.find(name);
        return it == values.end() ? fallback : it->second;
    }
};

} // namespace kvpack
