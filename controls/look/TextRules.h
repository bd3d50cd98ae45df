#pragma once

#include <string>

// Upper-cases the ASCII letters of a UTF-8 string; every other byte is kept as it is.
std::string upperCaseAscii (std::string text);

// "DryWet" -> "Dry Wet": a blank before every ASCII capital but the first character, case kept.
std::string spacedBeforeCapitals (const std::string& text);

// "InputGain" -> "INPUT GAIN": a blank before every capital but the first character, then upper case.
std::string displayNameFromId (const std::string& id);
