#pragma once
// The options record and its parser. Every property is a switch of the same name:
// "/Name:value", "--Name=value", "-Name:value"; names are matched without regard to
// letter case; values are stored verbatim.

#include <string>
#include <string_view>
#include <vector>

namespace pt::run {

struct TCommandLine {
    std::string FileName;
    std::string ID;
    std::string ID_Anggaran;
    std::string ID_Anggaran1;
    std::string ID_Anggaran2;
    std::string ID_Anggaran3;
    std::string ID_Anggaran4;
    std::string ID_Anggaran5;
    std::string ID_Anggaran6;
    std::string ID_Periode;
    std::string DB;
    std::string Output;
    std::string IsDraft;
};

// The property a switch name stands for, or nullptr when it names none.
std::string* findOption(TCommandLine& options, std::string_view name);

// Fills `options` from the arguments after the program path. True when every argument
// was accepted; false at the first that is not a switch of a known property (the ones
// after it are not looked at). A switch with an empty value changes nothing.
bool ParseCommandLine(TCommandLine& options, const std::vector<std::string>& arguments);

}  // namespace pt::run
