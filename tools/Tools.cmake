# Build-time generators of our own art. Each runs on the build machine, offscreen, and writes the
# files that a library or the resources compile in.
find_package(Qt6 REQUIRED COMPONENTS Gui)

if(NOT TARGET card_art)
    add_executable(card_art ${RUVO_ROOT}/tools/CardArt.cpp ${RUVO_ROOT}/tools/CardFaces.cpp)
    target_include_directories(card_art PRIVATE ${RUVO_ROOT})
    target_link_libraries(card_art PRIVATE Qt6::Gui)
endif()
if(NOT TARGET skin_art)
    add_executable(skin_art ${RUVO_ROOT}/tools/SkinArt.cpp)
    target_link_libraries(skin_art PRIVATE Qt6::Gui)
endif()
if(NOT TARGET sound_gen)
    add_executable(sound_gen ${RUVO_ROOT}/tools/SoundGen.cpp)
endif()
if(NOT TARGET hall_art)
    add_executable(hall_art ${RUVO_ROOT}/tools/HallArt.cpp)
    target_link_libraries(hall_art PRIVATE Qt6::Gui)
endif()

# The generators are build tools: no leak report (fontconfig's caches) and no display.
set(RUVO_TOOL_ENV ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=offscreen)
