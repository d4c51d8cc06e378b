# The folders of src/ in layers, ground first: the one statement of the rule that the
# build checks (cmake/check_layers.cmake) and that the backend's libraries are linked by.
#
# A file may include the headers of its own folder and of the folders before it in this
# order, never of one after it. Folders that share a line are one layer, and between them
# the same holds: a folder may include those before it on its line (i18n reads with json,
# platform writes with files), so no two folders ever include each other.
set(MORVANE_LAYERS
  "text"
  "error"
  "json i18n"
  "files platform"
  "net"
  "http"
  "config"
  "scenes"
  "store"
  "elevenlabs transcribe"
  "api"
  "host"
  "main")

# The same folders one by one, ground first.
set(MORVANE_LAYER_FOLDERS)
foreach(layer IN LISTS MORVANE_LAYERS)
  string(REPLACE " " ";" layer_folders "${layer}")
  list(APPEND MORVANE_LAYER_FOLDERS ${layer_folders})
endforeach()
