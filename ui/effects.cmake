# The effect records, files, store and adapter, and the effect widgets.
add_subdirectory(effects)
target_link_libraries(vantirodll PRIVATE vantiro_effectwidgets)
