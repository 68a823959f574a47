/*
 * Plays effects and background music through the browser's Web Audio API: the C++ methods call the
 * EM_JS functions above them, which keep their state in Module.engAudio. The constructor creates
 * that state, so it has to run before the other calls. A sound first passes through upload, which
 * hands its bytes to the page for decoding, and then through a play call whose callback waits for
 * the decoded buffer. Effects and music have separate gain nodes but share the decoded buffers and
 * uploaded_.
 */
#include "engine/audio/web/WebAudioEngine.h"

#include <emscripten.h>

#include "engine/io/FileUtils.h"

// The page side keeps one AudioContext, the decoded buffers by name, the playing effects by id and the
// music source. Decoding is asynchronous: a sound asked for before its buffer is ready starts when it is
// decoded, unless it was stopped in between or the wait grew too long to still sound like a reply.
EM_JS(void, eng_audio_init, (), {
  if (Module.engAudio) return;
  var A = Module.engAudio = { ctx: null, buffers: {}, pending: {}, effects: {}, music: null, fxVolume: 1,
                              musicVolume: 1, epoch: 0 };
  A.context = function() {
    // The context is made on first use, and its gains take the stored volumes, so a volume set
    // earlier still counts. Null means the browser has no Web Audio, and callers then return.
    if (!A.ctx) {
      var C = window.AudioContext || window.webkitAudioContext;
      if (!C) return null;
      A.ctx = new C();
      A.fx = A.ctx.createGain(); A.fx.connect(A.ctx.destination); A.fx.gain.value = A.fxVolume;
      A.mus = A.ctx.createGain(); A.mus.connect(A.ctx.destination); A.mus.gain.value = A.musicVolume;
    }
    return A.ctx;
  };
  var unlock = function() {
    var ctx = A.context();
    if (ctx && ctx.state === 'suspended') ctx.resume();
  };
  ['touchend', 'mousedown', 'keydown', 'pointerup'].forEach(function(type) {
    // The listeners stay registered, so a context that is suspended again later resumes at the
    // next gesture.
    document.addEventListener(type, unlock, { capture: true, passive: true });
  });
  A.whenDecoded = function(name, fn) {
    if (A.buffers[name]) { fn(A.buffers[name]); return; }
    (A.pending[name] = A.pending[name] || []).push(fn);
  };
});

// The bytes are copied out of the wasm heap because decodeAudioData takes over the ArrayBuffer it
// is given and goes on working after the C++ data has been freed.
EM_JS(void, eng_audio_upload, (const char* name, const uint8_t* bytes, int size), {
  var A = Module.engAudio, key = UTF8ToString(name);
  var ctx = A.context();
  if (!ctx) return;
  var copy = HEAPU8.slice(bytes, bytes + size).buffer;
  var done = function(buffer) {
    // The buffer is stored before the callbacks run, so one that asks for the same name again gets
    // it at once.
    A.buffers[key] = buffer;
    var waiting = A.pending[key] || [];
    delete A.pending[key];
    waiting.forEach(function(fn) { fn(buffer); });
  };
  var fail = function(e) { console.warn('audio: cannot decode ' + key + ': ' + e); delete A.pending[key]; };
  var p = ctx.decodeAudioData(copy, done, fail);
  if (p && p.catch) p.catch(fail);
});

EM_JS(void, eng_audio_forget, (const char* name), {
  delete Module.engAudio.buffers[UTF8ToString(name)];
});

EM_JS(void, eng_audio_play_effect, (int id, const char* name, int loop, float pitch, float pan, float gain), {
  var A = Module.engAudio, key = UTF8ToString(name), asked = performance.now(), epoch = A.epoch;
  var ctx = A.context();
  if (!ctx) return;
  A.whenDecoded(key, function(buffer) {
    if (epoch !== A.epoch) return;                          // stopped while decoding
    // A one-shot asked for at 1000 ms and decoded at 1500 ms is dropped, while a loop would still
    // start.
    if (!loop && performance.now() - asked > 400) return;   // too late to still belong to its action
    var src = ctx.createBufferSource();
    src.buffer = buffer; src.loop = !!loop; src.playbackRate.value = pitch;
    var out = ctx.createGain(); out.gain.value = gain;
    src.connect(out);
    if (pan !== 0 && ctx.createStereoPanner) {
      var p = ctx.createStereoPanner(); p.pan.value = pan; out.connect(p); p.connect(A.fx);
    } else {
      out.connect(A.fx);
    }
    A.effects[id] = { src: src, key: key, loop: !!loop, pitch: pitch, pan: pan, gain: gain };
    // The source is compared so that a handler removes the entry only while it still belongs to
    // its own source.
    src.onended = function() { if (A.effects[id] && A.effects[id].src === src) delete A.effects[id]; };
    src.start();
  });
});

EM_JS(void, eng_audio_effects, (int what), {
  // 0 stop, 1 pause, 2 resume
  var A = Module.engAudio;
  if (!A.ctx) return;
  if (what === 0 || what === 1) {
    // A new epoch makes effects that are still waiting for their buffer return without starting.
    A.epoch++;
    Object.keys(A.effects).forEach(function(id) {
      var e = A.effects[id];
      // The handler is removed first, since it would otherwise delete the entry of a paused loop,
      // which resume needs.
      try { e.src.onended = null; e.src.stop(); } catch (x) {}
      if (what === 0 || !e.loop) delete A.effects[id]; else e.paused = true;
    });
  } else {
    Object.keys(A.effects).forEach(function(id) {
      var e = A.effects[id];
      if (!e.paused) return;
      // A buffer source can be started only once, so resuming needs a new one, which plays from
      // the beginning of the buffer.
      var src = A.ctx.createBufferSource();
      src.buffer = A.buffers[e.key]; src.loop = true; src.playbackRate.value = e.pitch;
      src.connect(A.fx); src.start(); e.src = src; e.paused = false;
    });
  }
});

EM_JS(void, eng_audio_volume, (int music, float volume), {
  var A = Module.engAudio;
  if (music) { A.musicVolume = volume; if (A.mus) A.mus.gain.value = volume; }
  else { A.fxVolume = volume; if (A.fx) A.fx.gain.value = volume; }
});

EM_JS(void, eng_audio_music, (int what, const char* name, int loop), {
  // 0 play, 1 pause, 2 resume, 3 stop
  var A = Module.engAudio;
  var ctx = A.context();
  if (!ctx) return;
  var stopSource = function() {
    if (A.music && A.music.src) { try { A.music.src.onended = null; A.music.src.stop(); } catch (x) {} A.music.src = null; }
  };
  var startAt = function(offset) {
    var m = A.music;
    A.whenDecoded(m.key, function(buffer) {
      // By now other music may have replaced m, or m may have been paused or stopped. A pause and
      // resume during decoding leaves two callbacks queued, and the m.src test lets only the first
      // one start.
      if (A.music !== m || m.state !== 'playing' || m.src) return;
      var src = ctx.createBufferSource();
      src.buffer = buffer; src.loop = m.loop; src.connect(A.mus);
      src.onended = function() { if (A.music === m && m.src === src && !m.loop) { m.state = 'stopped'; m.src = null; } };
      // Backdating the start keeps the position across pauses: with offset 75 in a 30 s buffer,
      // playback begins at 15, and a pause 5 s later stores 80.
      m.started = ctx.currentTime - offset; m.duration = buffer.duration; m.src = src;
      src.start(0, offset % buffer.duration);
    });
  };
  if (what === 0) {
    stopSource();
    A.music = { key: UTF8ToString(name), loop: !!loop, state: 'playing', src: null, started: 0, duration: 0 };
    startAt(0);
  } else if (!A.music) {
    return;
  } else if (what === 1 && A.music.state === 'playing') {
    A.music.offset = A.music.src ? ctx.currentTime - A.music.started : 0;
    stopSource(); A.music.state = 'paused';
  } else if (what === 2 && A.music.state === 'paused') {
    A.music.state = 'playing'; startAt(A.music.offset || 0);
  } else if (what === 3) {
    stopSource(); A.music.state = 'stopped';
  }
});

// Music still being decoded counts as playing, because the state is set when play is called.
EM_JS(int, eng_audio_music_playing, (), {
  var A = Module.engAudio;
  return A && A.music && A.music.state === 'playing' ? 1 : 0;
});

namespace eng {

WebAudioEngine::WebAudioEngine() { eng_audio_init(); }

bool WebAudioEngine::upload(const std::string& file) {
    // True means the bytes were handed over, not that decoding has finished.
    if (uploaded_.count(file)) return true;
    Data data = FileUtils::getInstance()->getDataFromFile(file);
    if (data.isNull() || data.getSize() == 0) return false;   // FileUtils has logged the reason
    eng_audio_upload(file.c_str(), data.getBytes(), static_cast<int>(data.getSize()));
    uploaded_.insert(file);
    return true;
}

void WebAudioEngine::preloadEffect(const std::string& file) { upload(file); }

void WebAudioEngine::unloadEffect(const std::string& file) {
    if (uploaded_.erase(file)) eng_audio_forget(file.c_str());
}

int WebAudioEngine::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    static int nextId = 1;
    // A file that cannot be read uses up no id. A returned id does not promise sound, as the page
    // may still drop the effect.
    if (!upload(file)) return -1;
    int id = nextId++;
    eng_audio_play_effect(id, file.c_str(), loop ? 1 : 0, pitch, pan, gain);
    return id;
}

void WebAudioEngine::stopAllEffects() { eng_audio_effects(0); }
void WebAudioEngine::pauseAllEffects() { eng_audio_effects(1); }
void WebAudioEngine::resumeAllEffects() { eng_audio_effects(2); }

void WebAudioEngine::setEffectsVolume(float volume) {
    effectsVolume_ = volume < 0 ? 0 : (volume > 1 ? 1 : volume);
    eng_audio_volume(0, effectsVolume_);
}

void WebAudioEngine::preloadBackgroundMusic(const std::string& file) { upload(file); }

void WebAudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    if (!upload(file)) return;
    music_ = file;
    eng_audio_music(0, file.c_str(), loop ? 1 : 0);
}

void WebAudioEngine::pauseBackgroundMusic() { eng_audio_music(1, "", 0); }
void WebAudioEngine::resumeBackgroundMusic() { eng_audio_music(2, "", 0); }

void WebAudioEngine::stopBackgroundMusic(bool releaseData) {
    eng_audio_music(3, "", 0);
    if (releaseData && !music_.empty()) {
        // The source is stopped before its buffer is forgotten, and music_ is cleared last because
        // unloadEffect reads it by reference.
        unloadEffect(music_);
        music_.clear();
    }
}

bool WebAudioEngine::isBackgroundMusicPlaying() { return eng_audio_music_playing() != 0; }

void WebAudioEngine::setBackgroundMusicVolume(float volume) {
    musicVolume_ = volume < 0 ? 0 : (volume > 1 ? 1 : volume);
    eng_audio_volume(1, musicVolume_);
}

}  // namespace eng
