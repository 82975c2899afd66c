# Only the saved-game reader and the rules state it fills, over the sprite layer (the user's
# settings): the rest of the game's shell is not needed to read a record.
target_sources(${name} PRIVATE
  ${CMAKE_SOURCE_DIR}/game/shell/SavedGameRecord.cpp
  ${CMAKE_SOURCE_DIR}/game/shell/SolitaireState.cpp
  ${CMAKE_SOURCE_DIR}/game/shell/SolitaireDeck.cpp
  ${CMAKE_SOURCE_DIR}/game/shell/ChallengeLadder.cpp
  ${CMAKE_SOURCE_DIR}/game/shell/Undo.cpp
  ${CMAKE_SOURCE_DIR}/game/shell/GameContext.cpp)
target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(${name} PRIVATE fennimoor_sprite)
