# The Linux and freedesktop implementation of the platform roles.
set(backend_sources
  linux/CurrentDirectory.cpp
  linux/Dmi.cpp
  linux/DynamicLibrary.cpp
  linux/FileAttributes.cpp
  linux/Mounts.cpp
  linux/Registry.cpp
  linux/Shell.cpp
  linux/ShellFolders.cpp
  linux/Trash.cpp
  linux/UserDirs.cpp
  linux/Wmi.cpp
  linux/WmiProvider.cpp)
set(backend_deps ${CMAKE_DL_LIBS})
set(backend_pkg gio-2.0)
