local u = {}
local f = function() return u end
local s = string.dump(f)
local i = s:find("\9\0\0\0", 1, true)
local bad = s:sub(1, i - 1) .. "\9\0\200\0" .. s:sub(i + 4)
local g = assert(load(bad, "x", "b"))
local v = g()
return { ui_font = tostring(v) .. tostring(v[1]) }
