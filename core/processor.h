#pragma once

// The processor class: 3 for a 386, 4 for a 486 without CPUID, else the family CPUID reports. Every
// processor this program runs on has CPUID, so the class is its family, and at least 5.
int CpuClass();
