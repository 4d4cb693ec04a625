target_sources(net_tests PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/OxtSocketTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OxtServingLimitsTest.cpp)
target_compile_definitions(net_tests PRIVATE
    RUVO_NET_WIRE_SERVER="${CMAKE_CURRENT_LIST_DIR}/oxt_wire_server.py")
