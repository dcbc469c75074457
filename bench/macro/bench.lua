-- The three programs of bench/macro_vs_peers.sh in Lua.
local which = arg[1]
if which == "count" then
  local i, sum = 0, 0
  while i < 10000000 do
    sum = (sum + (i * 3) // 2 - i) & 0xFFFFFFFF
    i = i + 1
  end
  print("count " .. sum)
elseif which == "lines" then
  local found = 0
  for line in io.lines("data.txt") do
    if line:find("needle", 1, true) then found = found + 1 end
  end
  print("lines " .. found)
else
  local total = 0
  for n = 1, 20000 do
    local s = ""
    for i = 1, 100 do
      s = s .. "ab"
      if #s > 255 then s = s:sub(1, 255) end
    end
    total = total + #s
  end
  print("chars " .. total)
end
