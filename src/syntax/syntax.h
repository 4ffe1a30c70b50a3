#pragma once
// Lua syntax highlighting for the configuration editor, with tree-sitter.
//   highlight_names.h   the recognised highlight names and their theme colours
//   highlight_config.h  the embedded highlights query, compiled once per process
//   text_edit.h         the edit between two texts, for incremental re-parsing
//   highlight_span.h    one coloured byte range
//   lua_syntax.h        Syntax: the parser, its tree and the spans of a byte range
//   apply_spans.h       spans written into the attribute lists of visible lines
#include "syntax/apply_spans.h"
#include "syntax/highlight_config.h"
#include "syntax/highlight_names.h"
#include "syntax/highlight_span.h"
#include "syntax/lua_syntax.h"
#include "syntax/text_edit.h"
