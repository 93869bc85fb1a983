#pragma once
// What every template object shares: its class, its name and the attributes it was
// read with. Scripts read and write properties by name (Memo1.Text, MasterData1.Height),
// so the raw attributes stay next to the typed fields.

#include "base/strings.h"

#include <map>
#include <string>
#include <string_view>

namespace pt::engine::model {

// Attribute name -> value as UTF-8 text (entities and ANSI bytes already decoded).
// Names compare without regard to letter case, as the format does.
using Attributes = std::map<std::string, std::string, pt::LessIgnoreCase>;

// Event name ("OnBeforePrint") -> name of the script procedure bound to it.
using Events = std::map<std::string, std::string, pt::LessIgnoreCase>;

struct ObjectBase {
    std::string className;  // as written in the template, e.g. "TfrxMemoView"
    std::string name;
    Attributes attributes;
    Events events;

    // The raw attribute, or nullptr when the template did not write it.
    const std::string* attribute(std::string_view key) const
    {
        auto it = attributes.find(key);
        return it == attributes.end() ? nullptr : &it->second;
    }
    // The procedure bound to an event, empty when none.
    std::string event(std::string_view eventName) const
    {
        auto it = events.find(eventName);
        return it == events.end() ? std::string() : it->second;
    }
};

}  // namespace pt::engine::model
