#pragma once
// The engine's format library, as the script engine uses it: one include for every
// number, date and text conversion that expressions call.

#include "engine/format/date_time.h"
#include "engine/format/format_date_time.h"
#include "engine/format/format_float.h"
#include "engine/format/format_string.h"
#include "engine/format/mask_text.h"
#include "engine/format/parse_text.h"
