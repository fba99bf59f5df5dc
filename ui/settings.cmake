# The main library carries the settings store.
target_link_libraries(vantirodll PRIVATE vantiro_settings vantiro_settings_load)
