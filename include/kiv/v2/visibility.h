#pragma once

// Marks what an application and the library must agree on even when either is built with hidden
// visibility: the entry function, and the type information of the classes that both sides cast.
#define KIV_V2_PUBLIC __attribute__((visibility("default")))
