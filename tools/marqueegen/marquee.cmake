# Writes the marquee's description to OUTPUT: "MenuBack" at the bottom, then the bulbs of the left
# bank ("LM_light<row>-<position>") along the left edge of the screen and those of the right bank
# ("RM_light...") along the right edge. Rows run across a bank (row 1 outermost), positions down
# it; only positions 1 to 27 and 42 to 61 have a bulb, so the middle of each edge stays free.
set(text "; The menus' background and the marquee's bulbs: two banks of 10 rows by 62 positions.\n")
string(APPEND text "; Written at build time by tools/marqueegen; do not edit.\n\n<sprites>\n")
string(APPEND text " MenuBack  Sprite  iMenuBack  0 0\n")
foreach(bank LM RM)
  foreach(row RANGE 1 10)
    if(bank STREQUAL "LM")
      math(EXPR x "2 + (${row} - 1) * 7")
    else()
      math(EXPR x "788 - (${row} - 1) * 7")
    endif()
    foreach(position RANGE 1 61)
      if(position LESS_EQUAL 27 OR position GREATER_EQUAL 42)
        # 9.6 pixels apart down the screen, from y 4.
        math(EXPR y "4 + ((${position} - 1) * 96) / 10")
        string(APPEND text " ${bank}_light${row}-${position}  Sprite  imarqueebulb  ${x} ${y}\n")
      endif()
    endforeach()
  endforeach()
endforeach()
string(APPEND text "\n<end>\n")
file(WRITE ${OUTPUT} "${text}")
