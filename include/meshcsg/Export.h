#pragma once

// Symbols of libmeshcsg are hidden unless marked with MESHCSG_API.
#if defined(_WIN32)
#  if defined(MESHCSG_BUILDING)
#    define MESHCSG_API __declspec(dllexport)
#  else
#    define MESHCSG_API __declspec(dllimport)
#  endif
#else
#  define MESHCSG_API __attribute__((visibility("default")))
#endif
