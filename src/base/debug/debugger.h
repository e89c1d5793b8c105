#pragma once

namespace base::debug {

bool BeingDebugged();

// Stops in an attached debugger, and returns when that continues. Otherwise it ends the process.
void BreakDebugger();

// Whether an instrumentation tool has rewritten this module.
bool IsBinaryInstrumented();

// Keeps a local variable in memory, where a crash dump shows it.
inline void Alias(const void* variable) { asm volatile("" : : "r"(variable) : "memory"); }

}  // namespace base::debug
