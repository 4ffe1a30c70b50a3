local t = setmetatable({}, { __index = function(_, k) error("no " .. k) end })
if os.time() < 0 then os.exit(1) end
local s = string.rep("ab", 1000):gsub("a", "\0")
return { theme = "forest", keys = t, ui_font = s:sub(1, 3) }
