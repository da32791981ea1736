// Sanitizer builds only: keeps shared libraries loaded at exit, so LeakSanitizer can name the Mesa
// frames of what the GL drivers leave behind (tests/lsan.supp suppresses those).
#if defined(__SANITIZE_ADDRESS__)
extern "C" int dlclose(void*) {
    return 0;
}
#endif
