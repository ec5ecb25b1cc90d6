/* Preloaded into the sanitizer run of the tests: dlclose keeps libraries
 * mapped.  The window library unloads the GL driver at every terminate; a
 * leak inside an unloaded library is reported against an unknown module,
 * so neither its stack nor the suppression list can name it. */
int dlclose(void *handle) {
    (void)handle;
    return 0;
}
