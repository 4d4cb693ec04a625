# The proxy suite starts real proxy daemons, so it is a program of its own.
ruvo_add_test(net_proxy_tests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/Base64CoderTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ProxyDaemon.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ProxyHandOverTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ProxyHandshakeTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ProxySocketTest.cpp
    LIBS net crypt)
