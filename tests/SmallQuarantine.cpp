// Linked into the programs of the flood tests, which measure resident memory: freed blocks wait
// in the address sanitizer's quarantine (256 MB by default) and would count as memory the program
// keeps, so the quarantine is kept small there.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options()
{
    return "quarantine_size_mb=8";
}
#endif
