// CPU time of the node process (user + system) in microseconds, for the busy-frame
// program as WebAssembly: emscripten's clock() and its CPU-time clocks give the wall
// clock or nothing, and the build machine is shared, so wall time would count the
// other jobs' turns.
mergeInto(LibraryManager.library, {
  zv_bench_cpu_us: function() {
    const u = process.cpuUsage();
    return u.user + u.system;
  },
});
