# Sourced by the fuzz scripts. Every exit status of the program is a normal
# outcome (its own messages end with 1, runtime errors and floating-point traps
# with their number), so a sanitizer must end a faulty run with a signal: abort
# on every report. An allocation over 256 MB or a resident size over 1 GB is a
# fault, the program needs a few MB. Leak checking at exit is off: it doubles
# the time of a run, and the state of a run lives, by design, until its end.
export ASAN_OPTIONS="abort_on_error=1:symbolize=0:detect_leaks=0:allocator_may_return_null=0:max_allocation_size_mb=256:hard_rss_limit_mb=1024:handle_abort=1"
export UBSAN_OPTIONS="halt_on_error=1:abort_on_error=1:print_stacktrace=1:symbolize=0"
# No window: the program saves its picture and returns from its waits at once,
# since afl-fuzz gives it /dev/null as standard input.
unset DISPLAY WAYLAND_DISPLAY
# Unattended runs (CI, root, no terminal): no CPU governor check, no crash
# reporter check in core_pattern (a piped core handler only slows crashes
# down), no screen, no core binding beside other jobs.
export AFL_SKIP_CPUFREQ=1
export AFL_I_DONT_CARE_ABOUT_MISSING_CRASHES=1
export AFL_NO_UI=1
export AFL_NO_AFFINITY=1
# Per-execution timeout in ms: a complete run takes about 10 ms instrumented.
export ZONAL_FUZZ_TIMEOUT_MS=3000
# A sheet of several reading sets runs the confidence statement's 2000
# reductions: 3 to 6 s instrumented, so its inputs get a timeout that such a
# sheet never reaches, even on a loaded machine, rather than being saved as
# hangs.
export ZONAL_FUZZ_SHEET_TIMEOUT_MS=15000

# Prints the fault files (crashes and hangs) under an afl-fuzz output directory.
zonal_fuzz_faults() {
  find "$1" -path '*/crashes/id:*' -o -path '*/hangs/id:*' 2>/dev/null
}
