# Every picture the application paints from is drawn at build time from the
# table in pictures.tsv; the pictures are compiled into a Qt resource that the
# widget kit carries.
add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/picturegen ${CMAKE_CURRENT_BINARY_DIR}/picturegen)
