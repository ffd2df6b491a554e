#include "platform/web/web_loop.h"

#include <dirent.h>
#include <emscripten.h>
#include <emscripten/html5.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/pixel_convert.h"
#include "platform/surface.h"
#include "platform/vorbis_memory.h"

// --- the page side (JavaScript in the module's scope) ---

// The frame as RGBA bytes into the canvas at its own 640 x 480: the page scales the
// canvas by whole numbers with crisp pixels.
EM_JS(void, zv_js_present, (const uint8_t* rgba, int w, int h), {
  const canvas = Module['canvas'];
  if (!canvas) return;
  if (!Module.zvContext) {
    Module.zvContext = canvas.getContext('2d', {alpha: false});
    Module.zvImage = Module.zvContext.createImageData(w, h);
  }
  Module.zvImage.data.set(HEAPU8.subarray(rgba, rgba + w * h * 4));
  Module.zvContext.putImageData(Module.zvImage, 0, 0);
  if (!Module.zvFirstFrameAt) {
    Module.zvFirstFrameAt = performance.now();
    if (Module['onFirstFrame']) Module['onFirstFrame']();
    if (Module.zvMusicFiles) Module.zvMusicFiles.firstFrameShown();
  }
});

EM_JS(void, zv_js_show_error, (const char* text), {
  const message = UTF8ToString(text);
  console.error('zelvorn: ' + message);
  if (Module['showError']) Module['showError'](message);
});

// The page scales the canvas (integer, fit, stretch: the order of TScaleMode).
EM_JS(void, zv_js_set_scale, (int mode), {
  if (Module['zvSetScale']) Module['zvSetScale'](mode);
});
EM_JS(int, zv_js_scale_mode, (), {
  return Module['zvScaleMode'] ? Module['zvScaleMode']() : 0;
});

EM_JS(void, zv_js_set_cursor, (int visible), {
  if (Module['canvas']) Module['canvas'].style.cursor = visible ? 'default' : 'none';
});

// Full screen is the browser's to grant: only inside a key press or a click, and the
// player may leave it at any time (Esc). Either way the page reports back what it got.
EM_JS(void, zv_js_set_fullscreen, (int on), {
  const stage = document.getElementById('stage') || Module['canvas'];
  const current = document.fullscreenElement || document.webkitFullscreenElement;
  if (on && !current && stage) {
    const request = stage.requestFullscreen || stage.webkitRequestFullscreen;
    let p = null;
    try {
      p = request ? request.call(stage) : null;
    } catch (e) {}
    if (!p || !p.then) {
      if (!request) setTimeout(() => Module['_zv_web_fullscreen_refused'](), 0);
      return;
    }
    p.catch(() => Module['_zv_web_fullscreen_refused']());
  } else if (!on && current) {
    const exit = document.exitFullscreen || document.webkitExitFullscreen;
    try {
      const p = exit.call(document);
      if (p && p.catch) p.catch(() => {});
    } catch (e) {}
  }
});

EM_JS(int, zv_js_in_fullscreen, (), {
  return (document.fullscreenElement || document.webkitFullscreenElement) ? 1 : 0;
});

EM_JS(void, zv_js_open_url, (const char* url), {
  // A new browsing context that cannot reach back into the game's page.
  window.open(UTF8ToString(url), '_blank', 'noopener');
});

// A file for the player to keep: downloaded under its name.
EM_JS(void, zv_js_offer_file, (const char* name, const uint8_t* bytes, int size), {
  const blob = new Blob([HEAPU8.slice(bytes, bytes + size)], {type: 'application/zip'});
  const a = document.createElement('a');
  a.href = URL.createObjectURL(blob);
  a.download = UTF8ToString(name);
  a.hidden = true;
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(a.href), 60000);
});

// The browser's file chooser (opened only by the player's own key or click): the file
// comes back through zv_web_file_chosen, cut off past `limit` bytes (the reader then
// refuses it as too large without the page holding all of it).
EM_JS(void, zv_js_choose_file, (const char* accept, int limit), {
  let input = Module.zvFileInput;
  if (!input) {
    input = Module.zvFileInput = document.createElement('input');
    input.type = 'file';
    input.hidden = true;
    input.id = 'zv-file';
    document.body.appendChild(input);
    input.addEventListener('change', () => {
      const file = input.files && input.files[0];
      if (!file) return;
      // The name first: the game names the file even when its bytes find no room.
      const nameCopy = () => {
        const size = lengthBytesUTF8(file.name) + 1;
        const n = _malloc(size);
        if (n) stringToUTF8(file.name, n, size);
        return n;
      };
      file.slice(0, input.zvLimit + 1).arrayBuffer().then((buffer) => {
        input.value = "";
        const bytes = new Uint8Array(buffer);
        const n = nameCopy();
        const p = n ? _malloc(Math.max(1, bytes.length)) : 0;
        if (!p) {
          Module['_zv_web_file_failed'](n, 1);
          return;
        }
        HEAPU8.set(bytes, p);
        Module['_zv_web_file_chosen'](n, p, bytes.length);
      }, (e) => {
        input.value = "";
        console.warn('zelvorn: the file cannot be read: ' + e);
        Module['_zv_web_file_failed'](nameCopy(), 0);
      });
    });
  }
  input.accept = UTF8ToString(accept);
  input.zvLimit = limit;
  input.click();
});

EM_JS(void, zv_js_leave_page, (const char* url), {
  location.assign(UTF8ToString(url));
});

// The result server the page found (web_main.cpp): "" when it has none.
EM_JS(char*, zv_js_page_result_server, (), {
  const text = Module['zvResultServer'] || "";
  const size = lengthBytesUTF8(text) + 1;
  const p = _malloc(size);
  stringToUTF8(text, p, size);
  return p;
});

// One value of the page's own query (?name=value), "" when absent.
EM_JS(char*, zv_js_page_query, (const char* name), {
  const text = new URLSearchParams(location.search).get(UTF8ToString(name)) || "";
  const size = lengthBytesUTF8(text) + 1;
  const p = _malloc(size);
  stringToUTF8(text, p, size);
  return p;
});

// A request with fetch: the answer comes back through zv_web_http_done. The time cap
// aborts the whole exchange; no cookies are sent (a result carries none).
EM_JS(void, zv_js_http_send, (int id, const char* method, const char* url, const char* headerLines, const char* body,
                             int bodyBytes, int timeoutMs), {
  const headers = {};
  for (const line of UTF8ToString(headerLines).split('\n')) {
    const at = line.indexOf(':');
    if (at > 0) headers[line.substring(0, at).trim()] = line.substring(at + 1).trim();
  }
  const m = UTF8ToString(method);
  const init = {method: m, headers: headers, credentials: 'omit', cache: 'no-store'};
  if (m !== 'GET' && m !== 'HEAD') init.body = HEAPU8.slice(body, body + bodyBytes);
  const finish = (status, type, text, error) => {
    const put = (s) => {
      const size = lengthBytesUTF8(s) + 1;
      const p = _malloc(size);
      stringToUTF8(s, p, size);
      return p;
    };
    Module['_zv_web_http_done'](id, status, put(type), put(text), put(error));
  };
  let timer = 0;
  if (typeof AbortController === 'function') {
    const abort = new AbortController();
    init.signal = abort.signal;
    timer = setTimeout(() => abort.abort(), timeoutMs);
  }
  fetch(UTF8ToString(url), init)
    .then((r) => r.text().then((text) => finish(r.status, r.headers.get('Content-Type') || "", text, "")))
    .catch((e) => finish(0, "", "", e && e.name === 'AbortError' ? 'no answer in time' : 'no connection'))
    .finally(() => clearTimeout(timer));
});

EM_JS(void, zv_js_watch_page, (), {
  window.addEventListener('pagehide', () => Module['_zv_web_page_hide']());
  Module['zvStep'] = (n, lag) => Module['_zv_web_step'](n, lag || 1);
  Module['zvState'] = () => {
    const p = Module['_zv_web_state']();
    return p ? UTF8ToString(p) : "";
  };
  Module['zvFullscreen'] = () => Module['_zv_web_fullscreen_button']();
  // Text typed outside the keyboard's own events (a phone's keyboard), for the name window.
  Module['zvType'] = (text) => {
    const size = lengthBytesUTF8(text) + 1;
    const p = _malloc(size);
    stringToUTF8(text, p, size);
    Module['_zv_web_text'](p);
  };
  // The mouse (or a pen, or a finger on the picture itself) over the canvas: where it is
  // within the canvas as the page shows it now, and the buttons held. A press on the
  // canvas keeps its pointer's events there until it is let go, wherever it moves.
  const canvas = Module['canvas'];
  if (canvas) {
    const pointer = (e, over) => {
      const r = canvas.getBoundingClientRect();
      Module['_zv_web_pointer'](e.clientX - r.left, e.clientY - r.top, r.width, r.height,
                                over === undefined ? (e.target === canvas ? 1 : 0) : over, e.buttons || 0);
    };
    for (const type of ['pointermove', 'pointerdown', 'pointerup', 'pointercancel'])
      window.addEventListener(type, (e) => pointer(e), {capture: true});
    canvas.addEventListener('pointerdown', (e) => {
      try { canvas.setPointerCapture(e.pointerId); } catch (x) {}
    });
    canvas.addEventListener('pointerleave', (e) => pointer(e, 0));
  }
  document.addEventListener('fullscreenchange', () => Module['_zv_web_fullscreen_changed']());
  document.addEventListener('webkitfullscreenchange', () => Module['_zv_web_fullscreen_changed']());
});

EM_JS(int, zv_js_step_mode, (), {
  return new URLSearchParams(location.search).has('step') ? 1 : 0;
});

// Sound: one AudioContext; each wave decoded once into an AudioBuffer; each playing a
// source of its own, so playings overlap. Browsers start the context only after the
// player's first gesture, so it is resumed on the first key, click or touch.
EM_JS(int, zv_js_audio_init, (), {
  const AC = window.AudioContext || window.webkitAudioContext;
  if (!AC) return 0;
  if (!Module.zvAudio) {
    try {
      Module.zvAudio = new AC();
    } catch (e) {
      return 0;
    }
    Module.zvWaves = [];
    const wake = () => {
      if (Module.zvAudio && Module.zvAudio.state === 'suspended') Module.zvAudio.resume().catch(() => {});
    };
    for (const type of ['keydown', 'pointerdown', 'touchstart', 'click'])
      window.addEventListener(type, wake, {capture: true});
  }
  return 1;
});

EM_JS(void, zv_js_audio_prepare, (int index, const uint8_t* pcm, int bytes, int channels, int rate, int bits), {
  const ctx = Module.zvAudio;
  if (!ctx || Module.zvWaves[index]) return;
  const frameBytes = channels * bits / 8;
  const frames = Math.floor(bytes / frameBytes);
  if (frames <= 0) return;
  const buffer = ctx.createBuffer(channels, frames, rate);
  const view = new DataView(HEAPU8.buffer, pcm, bytes);
  for (let c = 0; c < channels; ++c) {
    const out = buffer.getChannelData(c);
    for (let i = 0; i < frames; ++i) {
      const at = i * frameBytes + c * (bits / 8);
      out[i] = bits === 8 ? (view.getUint8(at) - 128) / 128 : view.getInt16(at, true) / 32768;
    }
  }
  Module.zvWaves[index] = buffer;
});

EM_JS(void, zv_js_audio_play, (int index), {
  const ctx = Module.zvAudio;
  const buffer = ctx && Module.zvWaves[index];
  if (!buffer) return;
  if (ctx.state === 'suspended') ctx.resume().catch(() => {});
  const source = ctx.createBufferSource();
  source.buffer = buffer;
  source.connect(Module.zvSoundGain || ctx.destination);
  source.start();
});

// Music: one track at a time, decoded here from its Ogg Vorbis (libvorbis, as the
// desktop's mixer does) a slice between frames into one AudioBuffer, which Web Audio
// loops without a seam. Web Audio plays that PCM in every browser that has it, whatever
// codecs the browser brings (Safari decodes no Ogg). Each track's source has a gain of
// its own for its fades; the music and the waves each pass a gain for their volume.
// The music's files: the tracks are not in the wasm but files of their own beside the
// page (music/<track>.ogg), fetched once the first frame is on the screen, so that they
// never delay the game's start: the track asked for first, then the others one at a
// time while the page is idle. The service worker and the HTTP cache keep them like the
// game's other files. A file that cannot be fetched leaves its track silent (and is
// tried again when the track is next asked for); the game goes on.
// state[k]: 0 not asked, 1 arriving, 2 here (bytes[k]), 3 failed.
EM_JS(void, zv_js_music_files, (const char* lines), {
  const f = {urls: UTF8ToString(lines).split('\n').filter(Boolean), bytes: [], state: [], shown: false,
             waiting: [], idleAsked: false};
  const idleLater = (fn) => (window.requestIdleCallback ? requestIdleCallback(fn, {timeout: 4000}) : setTimeout(fn, 500));
  f.get = (k) => {
    if (!(k >= 0 && k < f.urls.length) || f.state[k] === 1 || f.state[k] === 2) return;
    f.state[k] = 1;
    if (!f.shown) { f.waiting.push(k); return; }
    fetch(f.urls[k], {credentials: 'same-origin'})
      .then((r) => {
        if (!r.ok) throw new Error('HTTP status ' + r.status);
        return r.arrayBuffer();
      })
      .then((b) => {
        f.bytes[k] = new Uint8Array(b);
        f.state[k] = 2;
        if (Module._zv_web_music_arrived) Module._zv_web_music_arrived(k);
        if (f.urls.every((_, i) => f.state[i] === 2)) f.keep();
        f.next();
      })
      .catch((e) => {
        f.state[k] = 3;
        console.warn('zelvorn: the music ' + f.urls[k] + ' could not be fetched (' + (e && e.message || e) +
                     '); the game plays on without it');
        if (Module._zv_web_music_arrived) Module._zv_web_music_arrived(k);
      });
  };
  // One track at a time in the idle moments, after the first one has arrived; a failure
  // stops it (a page gone offline does not keep asking), and a browser without Web
  // Audio plays none, so it fetches none.
  f.next = () => {
    if (f.idleAsked || !Module.zvAudio) return;
    const k = f.urls.findIndex((_, i) => !f.state[i]);
    if (k < 0 || f.state.some((s) => s === 1 || s === 3)) return;
    f.idleAsked = true;
    idleLater(() => { f.idleAsked = false; f.get(k); });
  };
  // Files fetched before the service worker took the page over did not pass through it:
  // it is asked to keep them from the browser's HTTP cache.
  f.keep = () => {
    const sw = navigator.serviceWorker;
    if (sw && sw.controller) sw.controller.postMessage('keep-music');
  };
  if (navigator.serviceWorker)
    navigator.serviceWorker.addEventListener('controllerchange', () => { if (f.state.includes(2)) f.keep(); });
  f.firstFrameShown = () => {
    // After the frame is painted: the next animation frame, then a task of its own.
    requestAnimationFrame(() => setTimeout(() => {
      f.shown = true;
      const asked = f.waiting.splice(0);
      for (const k of asked) { f.state[k] = 0; f.get(k); }
      if (!asked.length) f.next();
    }, 0));
  };
  Module.zvMusicFiles = f;
});

// The bytes of track k's file once they are here (its size), 0 while they arrive or
// were never asked for, -1 when they cannot be fetched.
EM_JS(int, zv_js_music_file_size, (int track), {
  const f = Module.zvMusicFiles;
  if (!f) return -1;
  return f.state[track] === 2 ? f.bytes[track].length : f.state[track] === 3 ? -1 : 0;
});

EM_JS(void, zv_js_music_file_copy, (int track, uint8_t* to), {
  HEAPU8.set(Module.zvMusicFiles.bytes[track], to);
});

EM_JS(void, zv_js_music_file_get, (int track), {
  if (Module.zvMusicFiles) Module.zvMusicFiles.get(track);
});

EM_JS(void, zv_js_music_setup, (), {
  const ctx = Module.zvAudio;
  if (!ctx || Module.zvMusic) return;
  const master = ctx.createGain();
  master.connect(ctx.destination);
  Module.zvSoundGain = ctx.createGain();
  Module.zvSoundGain.connect(ctx.destination);
  const m = {master: master, source: null, gain: null, track: -1, loops: false, startedAt: 0, pausedAt: -1,
             live: 0, maxLive: 0, started: [], cache: [], decode: null};
  m.stopSource = () => {
    if (!m.source) return;
    m.source.onended = null;
    try { m.source.stop(); } catch (e) {}
    m.source.disconnect();
    m.source = null;
    m.live -= 1;
  };
  m.startAt = (track, loops, fadeInMs, offset) => {
    const entry = m.cache.find(e => e.track === track);
    if (!entry) return;
    m.stopSource();
    const source = ctx.createBufferSource();
    source.buffer = entry.buffer;
    source.loop = loops;
    const gain = ctx.createGain();
    source.connect(gain);
    gain.connect(m.master);
    const now = ctx.currentTime;
    if (fadeInMs > 0) {
      gain.gain.setValueAtTime(0, now);
      gain.gain.linearRampToValueAtTime(1, now + fadeInMs / 1000);
    }
    source.onended = () => {
      if (m.source !== source) return;
      m.source = null;
      m.track = -1;
      m.live -= 1;
    };
    source.start(now, offset);
    Object.assign(m, {source: source, gain: gain, track: track, loops: loops, startedAt: now - offset});
    m.live += 1;
    m.maxLive = Math.max(m.maxLive, m.live);
    if (offset === 0) m.started.push(track);
  };
  Module.zvMusic = m;
});

EM_JS(int, zv_js_music_cached, (int track), {
  return Module.zvMusic.cache.some(e => e.track === track) ? 1 : 0;
});

EM_JS(void, zv_js_music_begin, (int track, int frames, int rate), {
  Module.zvMusic.decode = {track: track, at: 0, buffer: Module.zvAudio.createBuffer(2, frames, rate)};
});

EM_JS(void, zv_js_music_chunk, (const float* left, const float* right, int frames), {
  const d = Module.zvMusic.decode;
  const n = d ? Math.min(frames, d.buffer.length - d.at) : 0;
  if (n <= 0) return;
  d.buffer.copyToChannel(new Float32Array(HEAPF32.buffer, left, n), 0, d.at);
  d.buffer.copyToChannel(new Float32Array(HEAPF32.buffer, right, n), 1, d.at);
  d.at += n;
});

EM_JS(void, zv_js_music_decoded, (), {
  const m = Module.zvMusic;
  const d = m.decode;
  m.decode = null;
  if (!d) return;
  // The two tracks heard last stay decoded (a level and its summary, the menu and play).
  m.cache = [{track: d.track, buffer: d.buffer}, ...m.cache.filter(e => e.track !== d.track)].slice(0, 2);
});

EM_JS(void, zv_js_music_start, (int track, int loops, int fadeInMs), {
  Module.zvMusic.pausedAt = -1;
  Module.zvMusic.startAt(track, loops !== 0, fadeInMs, 0);
});

EM_JS(void, zv_js_music_fade_out, (int ms), {
  const m = Module.zvMusic;
  m.decode = null;
  m.pausedAt = -1;
  if (!m.source) {
    m.track = -1;
    return;
  }
  const now = Module.zvAudio.currentTime, end = now + ms / 1000;
  m.gain.gain.cancelScheduledValues(now);
  m.gain.gain.setValueAtTime(m.gain.gain.value, now);
  m.gain.gain.linearRampToValueAtTime(0, end);
  m.source.stop(end);
});

EM_JS(void, zv_js_music_stop, (), {
  const m = Module.zvMusic;
  if (!m) return;
  m.stopSource();
  Object.assign(m, {decode: null, track: -1, pausedAt: -1});
});

EM_JS(int, zv_js_music_playing, (), {
  const m = Module.zvMusic;
  return m && (m.source || m.pausedAt >= 0) ? 1 : 0;
});

EM_JS(void, zv_js_music_pause, (int paused), {
  const m = Module.zvMusic;
  if (!m) return;
  if (paused && m.source && m.pausedAt < 0) {
    // Stopped where it is, and started again from there.
    const played = Module.zvAudio.currentTime - m.startedAt, length = m.source.buffer.duration;
    const track = m.track;
    m.pausedAt = m.loops ? played % length : Math.min(played, length);
    m.stopSource();
    m.track = track;
  } else if (!paused && m.pausedAt >= 0) {
    const at = m.pausedAt;
    m.pausedAt = -1;
    if (m.track >= 0) m.startAt(m.track, m.loops, 60, at);
  }
});

EM_JS(void, zv_js_music_volume, (int music, int sound), {
  if (!Module.zvMusic) return;
  Module.zvMusic.master.gain.value = music / 128;
  Module.zvSoundGain.gain.value = sound / 128;
});

// The player's files live in localStorage under "zelvorn:" + name, base64 encoded:
// synchronous, so a page that is going away still gets them written. The kept games
// are "zelvorn:replays/" + name; a level set's files "zelvorn:levels/SET/" + name, and
// its own kept games "zelvorn:levels/SET/replays/" + name; a shipped set keeps its table,
// saved game and games in "zelvorn:sets/SET/" and "zelvorn:sets/SET/replays/".
EM_JS(int, zv_js_storage_available, (), {
  // The names kept and read back (one rule for both, so that nothing is stored that
  // would never come back): a plain file name in the folder itself, its kept games, a
  // set's folder (levels/ for the player's sets, sets/ for the shipped ones') or the
  // set's kept games; nothing else (no other folder, no way out of the folder). A set's
  // folder: one name, not hidden, no control character or backslash (code 92).
  Module.zvStorableName = (name) => {
    const plain = (n) => /^[A-Za-z0-9._-]+$/.test(n);
    const inFolder = (n) => plain(n) && n.charAt(0) !== '.';
    const setFolder = (n) => n.length > 0 && n.charAt(0) !== '.' && ![...n].some((c) => c.charCodeAt(0) < 32 || c.charCodeAt(0) === 92);
    const parts = name.split('/');
    const file = parts.pop();
    return parts.length === 0 ? plain(file)
      : parts.length === 1 ? parts[0] === 'replays' && inFolder(file)
      : (parts[0] === 'levels' || parts[0] === 'sets') && setFolder(parts[1]) && (parts.length === 2 || (parts.length === 3 && parts[2] === 'replays')) && inFolder(file);
  };
  try {
    const s = window.localStorage;
    s.setItem('zelvorn:.probe', '1');
    s.removeItem('zelvorn:.probe');
    return 1;
  } catch (e) {
    return 0;
  }
});

EM_JS(void, zv_js_storage_restore, (const char* dirName), {
  const dir = UTF8ToString(dirName);
  let s;
  try {
    s = window.localStorage;
  } catch (e) {
    return;
  }
  for (let i = 0; i < s.length; ++i) {
    const key = s.key(i);
    if (!key || !key.startsWith('zelvorn:') || key === 'zelvorn:.probe') continue;
    const name = key.substring(8);
    if (!Module.zvStorableName(name)) continue;
    const parts = name.split('/');
    parts.pop();
    try {
      let folder = dir;
      for (const part of parts) {
        folder += part + '/';
        if (!FS.analyzePath(folder).exists) FS.mkdir(folder);
      }
      const text = atob(s.getItem(key));
      const bytes = new Uint8Array(text.length);
      for (let j = 0; j < text.length; ++j) bytes[j] = text.charCodeAt(j);
      FS.writeFile(dir + name, bytes);
    } catch (e) {
      console.warn('zelvorn: stored file ' + name + ' cannot be read back: ' + e);
    }
  }
});

// Drops the stored files that are gone (first, so that their room is free) and writes
// every file of the folder. Returns 0, or a message (to be freed) saying what could not
// be kept; when the storage had no room for a file it starts "full:SHORT:GAMES:", SHORT
// the characters the refused files lacked (their size less what their old copies
// hold, counting only the files that letting kept games go could make room for) and
// GAMES the characters all the kept games hold: the most that letting them go frees.
EM_JS(char*, zv_js_storage_flush, (const char* dirName), {
  const dir = UTF8ToString(dirName);
  let failed = "";
  let full = false;
  let short = 0;
  let games = 0;
  const lacks = [];
  try {
    const s = window.localStorage;
    const filesOf = (sub) => FS.analyzePath(dir + sub).exists
      ? FS.readdir(dir + sub).filter((n) => n !== '.' && n !== '..' && FS.isFile(FS.stat(dir + sub + n).mode)).map((n) => sub + n)
      : [];
    // The folder's own files, the kept games (replays/), and each level set's files and kept games.
    const foldersOf = (sub) => FS.analyzePath(dir + sub).exists
      ? FS.readdir(dir + sub).filter((n) => n !== '.' && n !== '..' && FS.isDir(FS.stat(dir + sub + n).mode)).map((n) => sub + n + '/')
      : [];
    let names = filesOf("").concat(filesOf('replays/'));
    for (const set of foldersOf('levels/').concat(foldersOf('sets/'))) names = names.concat(filesOf(set), filesOf(set + 'replays/'));
    names = names.filter(Module.zvStorableName);
    const keep = new Set(names.map((n) => 'zelvorn:' + n));
    const stale = [];
    for (let i = 0; i < s.length; ++i) {
      const key = s.key(i);
      if (key && key.startsWith('zelvorn:') && !keep.has(key)) stale.push(key);
    }
    for (const key of stale) s.removeItem(key);
    for (const name of names) {
      const bytes = FS.readFile(dir + name);
      let text = "";
      for (let i = 0; i < bytes.length; i += 0x8000)
        text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
      const key = 'zelvorn:' + name;
      const value = btoa(text);
      try {
        s.setItem(key, value);
      } catch (e) {
        failed += (failed ? ', ' : "") + name + ' (' + e.name + ')';
        if (e.name === 'QuotaExceededError' || e.name === 'NS_ERROR_DOM_QUOTA_REACHED') {
          full = true;
          const old = s.getItem(key);
          lacks.push(Math.max(1, value.length - (old === null ? -key.length : old.length)));
        }
      }
    }
    for (let i = 0; i < s.length; ++i) {
      const key = s.key(i);
      if (key && key.startsWith('zelvorn:') && (key.startsWith('zelvorn:replays/') || key.includes('/replays/')))
        games += key.length + (s.getItem(key) || "").length;
    }
    // A file lacking more than all the games hold cannot be helped by letting them go.
    for (const lack of lacks)
      if (short + lack <= games) short += lack;
  } catch (e) {
    failed = failed || ("the browser's storage (" + e.name + ")");
  }
  if (!failed) return 0;
  const text = (full ? "full:" + short + ":" + games + ":" : "") + "cannot keep " + failed + " in the browser's storage";
  const size = lengthBytesUTF8(text) + 1;
  const p = _malloc(size);
  stringToUTF8(text, p, size);
  return p;
});

namespace zv::web {

namespace {

// --- the services the main window uses ---

class TWebDisplay final : public TDisplay, public TPresenter {
 public:
  // The main window applies its display mode as it is made, before any key or click:
  // a request then is refused by the browser (with a console error), so modes are
  // passed on only once the loop runs.
  void ApplyMode(bool fullScreen) override {
    if (Live) zv_js_set_fullscreen(fullScreen ? 1 : 0);
  }
  bool Live = false;
  void SetCursorVisible(bool visible) override { zv_js_set_cursor(visible ? 1 : 0); }
  void SetScaleMode(TScaleMode mode) override { zv_js_set_scale(static_cast<int>(mode)); }
  TScaleMode ScaleMode() const override {
    const int m = zv_js_scale_mode();
    return m == 1 ? TScaleMode::Fit : m == 2 ? TScaleMode::Stretch : TScaleMode::Integer;
  }
  // The page has no window placement of its own to keep.
  void StorePlacement() override {}
  void RestorePlacement() override {}
  void CentreWindow() override {}
  void ShowError(const std::string& message) override { zv_js_show_error(message.c_str()); }
  void Present(const uint16_t* pixels, int width, int height) override {
    const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (Rgba.size() != n) Rgba.resize(n);
    // RGBA bytes in memory: red lowest.
    WidenRgb565(pixels, Rgba.data(), n, TPixelLayout32{0, 8, 16, 0xFF000000u});
    zv_js_present(reinterpret_cast<const uint8_t*>(Rgba.data()), width, height);
  }

 private:
  std::vector<uint32_t> Rgba;
};

class TWebSound final : public TSoundDevice {
 public:
  bool Initialize() override {
    Ready = zv_js_audio_init() != 0;
    if (Ready) {
      zv_js_music_setup();
      zv_js_music_volume(MusicVolume, SoundVolume);
    }
    return Ready;
  }
  void Finalize() override {
    if (Ready) zv_js_music_stop();
    Decode.reset();
    Wanted = {};
    Ready = false;
  }
  bool Initialized() const override { return Ready; }
  void Prepare(int index, const TWave& w) override {
    if (!Ready || (w.Bits != 8 && w.Bits != 16) || w.Channels == 0 || w.DataOffset + w.DataBytes > w.Bytes.size())
      return;
    zv_js_audio_prepare(index, w.Bytes.data() + w.DataOffset, static_cast<int>(w.DataBytes), w.Channels,
                        static_cast<int>(w.Rate), w.Bits);
  }
  void Play(int index, const TWave& w) override {
    if (!Ready) return;
    Prepare(index, w);  // a no-op once the wave is decoded
    zv_js_audio_play(index);
  }

  void PlayMusic(int track, std::span<const uint8_t> ogg, bool loops, int fadeInMs) override {
    if (!Ready) return;
    Decode.reset();
    Wanted = {};
    if (zv_js_music_cached(track)) {
      zv_js_music_start(track, loops, fadeInMs);
      return;
    }
    if (ogg.empty()) {
      // The track is a file of the page's: it plays once it has arrived.
      Wanted = {track, loops, fadeInMs};
      zv_js_music_file_get(track);
      FileArrived(track);
      return;
    }
    StartDecode(track, ogg, {}, loops, fadeInMs);
  }
  // Track `track`'s file arrived (or failed) from the page.
  void FileArrived(int track) {
    if (!Ready || Wanted.Track != track || track < 0) return;
    const int size = zv_js_music_file_size(track);
    if (size == 0) return;  // still on its way
    const TWanted w = Wanted;
    Wanted = {};
    if (size < 0) return;  // silent: the page has said why
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    zv_js_music_file_copy(track, bytes.data());
    StartDecode(w.Track, {}, std::move(bytes), w.Loops, w.FadeInMs);
  }
  void FadeOutMusic(int ms) override {
    Decode.reset();
    Wanted = {};
    if (Ready) zv_js_music_fade_out(ms);
  }
  bool MusicPlaying() const override { return Ready && (Decode || Wanted.Track >= 0 || zv_js_music_playing() != 0); }
  void PauseMusic(bool paused) override {
    if (Ready) zv_js_music_pause(paused);
  }
  void SetMusicVolume(int volume) override {
    MusicVolume = volume;
    if (Ready) zv_js_music_volume(MusicVolume, SoundVolume);
  }
  void SetSoundVolume(int volume) override {
    SoundVolume = volume;
    if (Ready) zv_js_music_volume(MusicVolume, SoundVolume);
  }

 private:
  // The Ogg bytes come from the program (`ogg`) or from a fetched file (`owned`).
  void StartDecode(int track, std::span<const uint8_t> ogg, std::vector<uint8_t> owned, bool loops, int fadeInMs) {
    auto d = std::make_unique<TMusicDecode>();
    d->Owned = std::move(owned);
    d->Memory.Bytes = d->Owned.empty() ? ogg : std::span<const uint8_t>(d->Owned);
    if (OpenVorbisMemory(&d->File, &d->Memory) != 0) return;
    d->Open = true;
    const vorbis_info* vi = ov_info(&d->File, -1);
    const ogg_int64_t frames = ov_pcm_total(&d->File, -1);
    if (!vi || vi->channels != 2 || frames <= 0) return;
    d->Track = track, d->Loops = loops, d->FadeInMs = fadeInMs;
    zv_js_music_begin(track, static_cast<int>(frames), static_cast<int>(vi->rate));
    Decode = std::move(d);
    emscripten_async_call(DecodeSlice, this, 0);
  }

  struct TWanted {
    int Track = -1;
    bool Loops = false;
    int FadeInMs = 0;
  };
  struct TMusicDecode {
    std::vector<uint8_t> Owned;
    TVorbisMemory Memory;
    OggVorbis_File File{};
    bool Open = false;
    int Track = -1, FadeInMs = 0, Faults = 0;
    bool Loops = false;
    ~TMusicDecode() {
      if (Open) ov_clear(&File);
    }
  };
  // About a second of music between two frames (a few milliseconds of work), so a
  // change of track never stalls the game.
  static void DecodeSlice(void* self) {
    auto& s = *static_cast<TWebSound*>(self);
    TMusicDecode* d = s.Decode.get();
    if (!d) return;  // faded out, or another track asked for meanwhile
    constexpr long kSlice = 44100;
    for (long done = 0; done < kSlice;) {
      float** pcm = nullptr;
      int section = 0;
      const long n = ov_read_float(&d->File, &pcm, 4096, &section);
      // A damaged packet is skipped; a stream that keeps failing ends where it is.
      if (n < 0 && ++d->Faults < 16) continue;
      if (n <= 0) {
        zv_js_music_decoded();
        zv_js_music_start(d->Track, d->Loops, d->FadeInMs);
        s.Decode.reset();
        return;
      }
      zv_js_music_chunk(pcm[0], pcm[1], static_cast<int>(n));
      done += n;
    }
    emscripten_async_call(DecodeSlice, self, 0);
  }

  bool Ready = false;
  std::unique_ptr<TMusicDecode> Decode;
  TWanted Wanted;  // a track whose file is on its way
  int MusicVolume = 128, SoundVolume = 128;
};

class TWebShell final : public TShell {
 public:
  void OpenURL(const std::string& url) override { zv_js_open_url(url.c_str()); }
  bool OfferFile(const std::string& name, const std::vector<uint8_t>& bytes) override {
    zv_js_offer_file(name.c_str(), bytes.data(), static_cast<int>(bytes.size()));
    return true;
  }
  bool CanChooseFile() const override { return true; }
  void ChooseFile(const std::string& accept) override { zv_js_choose_file(accept.c_str(), kMaxChosenBytes); }
  // A level set's archive is at most 64 MiB (game/set_archive.h).
  static constexpr int kMaxChosenBytes = 64 << 20;
};

// fetch: the answers arrive between frames from the browser's event loop and are kept
// for the next Poll, so they reach the game at the same point of a frame as on the
// desktop.
class TWebHttp final : public THttpClient {
 public:
  void Send(THttpRequest request, THttpDone done) override {
    const int id = ++LastId;
    Waiting.emplace(id, std::move(done));
    std::string lines;
    for (const auto& [name, value] : request.Headers) lines += name + ": " + value + "\n";
    zv_js_http_send(id, request.Method.c_str(), request.Url.c_str(), lines.c_str(), request.Body.data(),
                    static_cast<int>(request.Body.size()), request.TimeoutMs);
  }
  void Poll() override {
    std::vector<std::pair<THttpDone, THttpAnswer>> ready;
    ready.swap(Ready);
    for (auto& [done, answer] : ready)
      if (done) done(answer);
  }
  void Answered(int id, THttpAnswer answer) {
    const auto it = Waiting.find(id);
    if (it == Waiting.end()) return;
    Ready.emplace_back(std::move(it->second), std::move(answer));
    Waiting.erase(it);
  }

 private:
  int LastId = 0;
  std::map<int, THttpDone> Waiting;
  std::vector<std::pair<THttpDone, THttpAnswer>> Ready;
};

// Notices when the save folder changed (a file written, replaced or removed) by the
// names, inode numbers, sizes and times of its files: a replacing rename brings a new
// inode even within the same millisecond.
// Only the names the browser's storage keeps count (Module.zvStorableName): a file it
// never stores must not make the page store the folder again. `hiddenOk`: the save
// folder itself keeps names starting with '.', the other folders do not.
bool StorableName(const char* n, bool hiddenOk) {
  if (!*n || (!hiddenOk && *n == '.')) return false;
  for (; *n; ++n) {
    const char c = *n;
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-'))
      return false;
  }
  return true;
}

// A level set's folder name as the storage keeps it: not hidden, no control character
// or backslash.
bool StorableSetFolder(const char* n) {
  if (!*n || *n == '.') return false;
  for (; *n; ++n)
    if (static_cast<unsigned char>(*n) < 32 || *n == '\\') return false;
  return true;
}

std::string FolderSignature(const std::string& dir, bool hiddenOk = false) {
  std::string sig;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return sig;
  while (const dirent* e = ::readdir(d)) {
    if (e->d_name[0] == '.' && (e->d_name[1] == 0 || (e->d_name[1] == '.' && e->d_name[2] == 0))) continue;
    if (!StorableName(e->d_name, hiddenOk)) continue;
    struct stat st {};
    if (::stat((dir + e->d_name).c_str(), &st) != 0) continue;
    sig += e->d_name;
    sig += '\t' + std::to_string(st.st_ino) + '\t' + std::to_string(st.st_size) + '\t' +
           std::to_string(st.st_mtim.tv_sec) + '.' + std::to_string(st.st_mtim.tv_nsec) + '\n';
  }
  ::closedir(d);
  return sig;
}

// The save folder with its kept games, and each level set's files and kept games (the
// player's sets in levels/, the shipped sets' tables and games in sets/).
std::string SaveFolderSignature(const std::string& dir) {
  std::string sig = FolderSignature(dir, true) + FolderSignature(dir + "replays/");
  for (const char* sets : {"levels/", "sets/"}) {
    DIR* d = ::opendir((dir + sets).c_str());
    if (!d) continue;
    while (const dirent* e = ::readdir(d)) {
      const std::string set = dir + sets + e->d_name + "/";
      struct stat st {};
      if (!StorableSetFolder(e->d_name) || ::stat(set.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
      sig += FolderSignature(set) + FolderSignature(set + "replays/");
    }
    ::closedir(d);
  }
  return sig;
}

// --- the loop ---

struct TLoop {
  TWebDisplay Display;
  TWebSound Sound;
  TWebShell Shell;
  TWebHttp Http;
  std::unique_ptr<TFrameTarget> Target;
  std::unique_ptr<TWebInput> Pump;
  bool StepMode = false;
  bool WasRunning = false;
  bool StorageOk = false;
  bool StorageFailureShown = false;
  std::string SavedSignature;

  void Frame(int32_t lag) {
    try {
      Target->Frame(lag);
    } catch (const std::exception& e) {
      Display.ShowError(e.what());
    }
  }

  // What one flush could not keep.
  struct TFlushFault {
    std::string Message;  // "" when everything was kept
    bool Full = false;    // the storage had no room
    long long Short = 0;  // the characters the refused files lacked
    long long Games = 0;  // the characters all kept games hold
  };
  static TFlushFault FlushOnce() {
    TFlushFault f;
    f.Message = TakeText(zv_js_storage_flush(kWebHomeDir));
    constexpr std::string_view kFull = "full:";
    if (!f.Message.starts_with(kFull)) return f;
    f.Full = true;
    const size_t a = f.Message.find(':', kFull.size());
    const size_t b = a == std::string::npos ? a : f.Message.find(':', a + 1);
    if (b == std::string::npos) return f;
    f.Short = std::atoll(f.Message.c_str() + kFull.size());
    f.Games = std::atoll(f.Message.c_str() + a + 1);
    f.Message.erase(0, b + 1);
    return f;
  }

  // Puts the save folder into the browser's storage when it changed.
  void Flush(bool force) {
    const std::string sig = SaveFolderSignature(kWebHomeDir);
    if (!force && sig == SavedSignature) return;
    SavedSignature = sig;
    if (!StorageOk) return;
    TFlushFault fault = FlushOnce();
    // Full: the oldest kept games that hold no top-ten entry make room, one at a time,
    // for the table, the saved game and the rest; but only while that can help: none
    // goes for a file lacking more than all the games together hold (a large imported
    // set), and letting go stops once the games gone hold what was lacking (with a
    // margin for the browser's own counting) or a game gone changed nothing.
    int letGo = 0;
    const long long needed = fault.Short;
    const long long gamesBefore = fault.Games;
    const bool hopeless = fault.Full && needed == 0;
    while (fault.Full && !hopeless && letGo < kMaxLetGo && Target) {
      const long long freed = gamesBefore - fault.Games;
      if (freed > needed + needed / 8 + 4096) break;
      const long long gamesNow = fault.Games;
      const long long shortNow = fault.Short;
      if (Target->LetGoForRoom().empty()) break;
      ++letGo;
      fault = FlushOnce();
      // The game gone freed nothing and nothing more was kept: another would not help.
      if (fault.Full && fault.Games >= gamesNow && fault.Short >= shortNow) break;
    }
    if (letGo > 0) SavedSignature = SaveFolderSignature(kWebHomeDir);
    std::string text;
    if (letGo > 0)
      text = "The browser's storage was full: " + std::to_string(letGo) + " of the oldest kept game" +
             (letGo == 1 ? " was" : "s were") + " let go (no top-ten entry's)" +
             (fault.Message.empty() ? ", so that the table, the saved game and the newer games are kept."
                                    : ", and the storage is still short: " + fault.Message + ".");
    else if (!fault.Message.empty() && !StorageFailureShown)
      text = hopeless ? "The browser's storage is full and letting the kept games go would not make room: " +
                            fault.Message + "."
                      : fault.Message;
    if (!fault.Message.empty()) StorageFailureShown = true;
    if (!text.empty()) Display.ShowError(text);
  }
  // Looks for changes in the save folder at most once a second: listing the folders
  // builds strings and asks the file system, too much for every frame in play. The
  // page's hiding flushes at once (SaveAll), and so does leaving play.
  void FlushSoon(double nowMs) {
    if (nowMs - LastLookMs < kLookEveryMs && nowMs >= LastLookMs) return;
    LastLookMs = nowMs;
    Flush(false);
  }
  double LastLookMs = 0;
  static constexpr double kLookEveryMs = 1000;
  // Kept games let go in one flush at the most.
  static constexpr int kMaxLetGo = 200;
  // A message from the page's script (freed here), "" for none.
  static std::string TakeText(char* text) {
    if (!text) return {};
    std::string s = text;
    std::free(text);
    return s;
  }

  void SaveAll() {
    if (!Target) return;
    try {
      Target->SaveAll();
    } catch (const std::exception& e) {
      Display.ShowError(e.what());
    }
    Flush(true);
  }
};

TLoop* gLoop = nullptr;  // the one loop of the page, for the browser's callbacks

TPadReading ReadPad() {
  TPadReading r;
  if (emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS) return r;
  const int count = emscripten_get_num_gamepads();
  // Pad 0: the first pad connected.
  for (int i = 0; i < count; ++i) {
    EmscriptenGamepadEvent g{};
    if (emscripten_get_gamepad_status(i, &g) != EMSCRIPTEN_RESULT_SUCCESS || !g.connected) continue;
    r.Connected = true;
    for (int b = 0; b < 17 && b < g.numButtons; ++b) r.Buttons[static_cast<size_t>(b)] = g.digitalButton[b] != 0;
    if (g.numAxes >= 2) {
      r.AxisX = g.axis[0];
      r.AxisY = g.axis[1];
    }
    break;
  }
  return r;
}

EM_BOOL OnAnimationFrame(double nowMs, void*) {
  TLoop& l = *gLoop;
  l.Pump->Pad(ReadPad());
  if (!l.StepMode) {
    TDXTimer& timer = l.Target->Timer();
    // Frames run only while the page is active and the surface initialised; whenever
    // they start again the timer counts from that moment, so time spent hidden or
    // switching the display is not lag.
    const bool running = l.Pump->Active() && timer.Enabled();
    const auto now = static_cast<uint64_t>(nowMs);
    if (running && !l.WasRunning) timer.Restart(now);
    const bool leftPlay = l.WasRunning && !running;
    l.WasRunning = running;
    if (running)
      if (const int lag = timer.Due(now); lag > 0) l.Frame(lag);
    if (leftPlay) l.Flush(false);
  }
  l.FlushSoon(nowMs);
  return EM_TRUE;
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void*) {
  TKeyEvent k;
  k.Code = e->code;
  k.Key = e->key;
  k.Down = type == EMSCRIPTEN_EVENT_KEYDOWN;
  k.Repeat = e->repeat != 0;
  k.Ctrl = e->ctrlKey != 0;
  k.Alt = e->altKey != 0;
  k.Meta = e->metaKey != 0;
  bool prevent = false;
  try {
    prevent = gLoop->Pump->Key(k);
  } catch (const std::exception& ex) {
    gLoop->Display.ShowError(ex.what());
  }
  gLoop->FlushSoon(emscripten_get_now());
  return prevent ? EM_TRUE : EM_FALSE;
}

EM_BOOL OnFocus(int type, const EmscriptenFocusEvent*, void*) {
  gLoop->Pump->SetFocus(type == EMSCRIPTEN_EVENT_FOCUS);
  return EM_FALSE;
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
  // A page out of sight may be ended by the browser without another word.
  if (e->hidden) gLoop->SaveAll();
  gLoop->Pump->SetVisible(!e->hidden);
  return EM_FALSE;
}

}  // namespace

void LeavePage(const std::string& url) { zv_js_leave_page(url.c_str()); }

void SetMusicFiles(const std::vector<std::string>& urls) {
  std::string lines;
  for (const std::string& u : urls) lines += u + "\n";
  zv_js_music_files(lines.c_str());
}

std::string PageResultServer() {
  char* p = zv_js_page_result_server();
  std::string s = p ? p : "";
  std::free(p);
  return s;
}

std::string PageQuery(const std::string& name) {
  char* p = zv_js_page_query(name.c_str());
  std::string s = p ? p : "";
  std::free(p);
  return s;
}

void RunGame(const TTargetFactory& create) {
  static TLoop loop;
  gLoop = &loop;
  loop.StepMode = zv_js_step_mode() != 0;
  ::mkdir(kWebHomeDir, 0755);
  loop.StorageOk = zv_js_storage_available() != 0;
  if (loop.StorageOk) zv_js_storage_restore(kWebHomeDir);
  loop.SavedSignature = SaveFolderSignature(kWebHomeDir);
  zv_js_watch_page();
  try {
    loop.Target = create(TPlatformServices{&loop.Display, &loop.Display, &loop.Sound, &loop.Shell, &loop.Http});
  } catch (const std::exception& e) {
    loop.Display.ShowError(e.what());
    return;
  }
  loop.Pump = std::make_unique<TWebInput>(loop.Target->Input(), *loop.Target);
  // A page cannot start in full screen: the browser grants it only to a key or click.
  if (loop.Target->FullScreen()) loop.Target->ToggleFullScreen();
  loop.Display.Live = true;

  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, OnKey);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, OnKey);
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, OnFocus);
  emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, OnFocus);
  emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, OnVisibility);
  EmscriptenVisibilityChangeEvent v{};
  if (emscripten_get_visibility_status(&v) == EMSCRIPTEN_RESULT_SUCCESS && v.hidden) loop.Pump->SetVisible(false);
  emscripten_request_animation_frame_loop(OnAnimationFrame, nullptr);
}

}  // namespace zv::web

// --- entry points for the page ---

extern "C" {

EMSCRIPTEN_KEEPALIVE void zv_web_page_hide() {
  if (zv::web::gLoop) zv::web::gLoop->SaveAll();
}

// The page's full-screen button: the same switch as F8.
EMSCRIPTEN_KEEPALIVE void zv_web_fullscreen_button() {
  if (zv::web::gLoop && zv::web::gLoop->Target) zv::web::gLoop->Target->ToggleFullScreen();
}

// The browser left full screen by itself (Esc, or a refused request): the game's
// display switch follows it.
EMSCRIPTEN_KEEPALIVE void zv_web_fullscreen_changed() {
  zv::web::TLoop* l = zv::web::gLoop;
  if (l && l->Target && l->Target->FullScreen() && !zv_js_in_fullscreen()) l->Target->ToggleFullScreen();
}
EMSCRIPTEN_KEEPALIVE void zv_web_fullscreen_refused() { zv_web_fullscreen_changed(); }

// Tests: with "?step" in the address frames run only here, n at a time with the given
// lag count, so that a run is frame for frame the runner's.
EMSCRIPTEN_KEEPALIVE int zv_web_step(int n, int lag) {
  zv::web::TLoop* l = zv::web::gLoop;
  if (!l || !l->Target) return 0;
  for (int i = 0; i < n; ++i) l->Frame(lag < 1 ? 1 : lag);
  l->Flush(false);
  return n;
}

// The pointer over the canvas (zv_js_watch_page): its place and size in CSS pixels.
EMSCRIPTEN_KEEPALIVE void zv_web_pointer(double x, double y, double width, double height, int onCanvas, int buttons) {
  zv::web::TLoop* l = zv::web::gLoop;
  if (l && l->Pump) l->Pump->Pointer({x, y, width, height, onCanvas != 0, buttons});
}

// Text from the page's own field (the phone's keyboard); the page's buffer is ours.
EMSCRIPTEN_KEEPALIVE void zv_web_text(char* utf8) {
  zv::web::TLoop* l = zv::web::gLoop;
  if (l && l->Target && l->Pump->Active()) {
    try {
      l->Target->TextInput(utf8);
    } catch (const std::exception& e) {
      l->Display.ShowError(e.what());
    }
  }
  std::free(utf8);
}

// A file the player chose in the page's file chooser; its buffers are ours.
EMSCRIPTEN_KEEPALIVE void zv_web_file_chosen(char* name, uint8_t* bytes, int size) {
  zv::web::TLoop* l = zv::web::gLoop;
  if (l && l->Target) {
    try {
      l->Target->FileChosen(name, std::vector<uint8_t>(bytes, bytes + size));
    } catch (const std::exception& e) {
      l->Display.ShowError(e.what());
    }
    l->Flush(false);
  }
  std::free(name);
  std::free(bytes);
}

// A file the player chose could not be handed over: it could not be read (why 0) or
// the page found no memory for it (why 1). The name is ours, null when it found none.
EMSCRIPTEN_KEEPALIVE void zv_web_file_failed(char* name, int why) {
  zv::web::TLoop* l = zv::web::gLoop;
  const std::string file = name ? "The file " + std::string(name) : std::string("The file");
  std::free(name);
  if (l)
    l->Display.ShowError(file + (why == 1 ? " is too large to open here: the page has no memory left for it."
                                          : " cannot be read."));
}

// A request sent with zv_js_http_send is answered (status 0: it failed, error says why).
EMSCRIPTEN_KEEPALIVE void zv_web_http_done(int id, int status, char* type, char* body, char* error) {
  zv::THttpAnswer a;
  a.Status = status;
  a.ContentType = type;
  a.Body = body;
  a.Error = error;
  std::free(type);
  std::free(body);
  std::free(error);
  if (zv::web::gLoop) zv::web::gLoop->Http.Answered(id, std::move(a));
}

// A music file asked for with zv_js_music_file_get arrived, or cannot be fetched.
EMSCRIPTEN_KEEPALIVE void zv_web_music_arrived(int track) {
  if (zv::web::gLoop) zv::web::gLoop->Sound.FileArrived(track);
}

// The page found its result server after the game had started.
EMSCRIPTEN_KEEPALIVE void zv_web_result_server_found() {
  zv::web::TLoop* l = zv::web::gLoop;
  if (l && l->Target) l->Target->ResultServerFound();
}

EMSCRIPTEN_KEEPALIVE const char* zv_web_state() {
  static std::string state;
  zv::web::TLoop* l = zv::web::gLoop;
  state = l && l->Target ? l->Target->StateJson() : std::string();
  return state.c_str();
}

}  // extern "C"
