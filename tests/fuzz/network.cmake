# The interface controller's reading of the network texts and the naming of hardware ports.
moorline_fuzz(interface_listing SOURCES ${CMAKE_CURRENT_LIST_DIR}/interface_listing_fuzz.cpp
              LIBS moorline_network moorline_network_fake moorline_network_linux
                   moorline_foundation_fake
                   moorline_profile_daemon MAX_LEN 65536)
