#pragma once
// The Git window's text inputs.
//   text_field.h  TextField: a text input over the text layer's edit cursor, no undo
#include "field/text_field.h"
