# Turns data/game_database.tsv into the initialisers of gamedb_rows. The titles stay behind.
block()
  set(table ${PROJECT_SOURCE_DIR}/data/game_database.tsv)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${table})

  file(READ ${table} text)
  string(REGEX MATCHALL "\n[0-9a-f]+\t[0-9]+\t[-0-9]+\t[-0-9]+\t(-|pal)" rows "${text}")
  list(TRANSFORM rows REPLACE "\n([0-9a-f]+)\t(.*)" "{{\"\\1\"}, \\2},\n")
  string(JOIN "" rows ${rows})
  string(REPLACE "\t" ", " rows "${rows}")
  string(REPLACE "-" "255" rows "${rows}")
  string(REPLACE "pal" "DB_MODE_PAL" rows "${rows}")
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/generated/gamedb_rows.inc CONTENT "${rows}")
endblock()
