// The stage's sound table and sound operations. The game calls them on the window thread; the
// frame step advances the running volume and pitch ramps.
#include "sprite/GameCanvas3.h"

#include "lang/ObjectLock.h"
#include "sound/AudioClip.h"

namespace sprite {

namespace {

window::AudioClip* clipAt(const lang::ObjectArray& table, int i) {
    if (i < 0 || i >= table.length || !table.data)
        return nullptr;
    return static_cast<window::AudioClip*>(table.data[i]);
}

} // namespace

void GameCanvas3::setSoundEnabled(bool on) {
    soundEnabled = on;
    if (!on)
        stopAllSounds();
}

void GameCanvas3::playSound(window::AudioClip* clip) {
    if (clip && soundEnabled)
        clip->play();
}

void GameCanvas3::loopSound(window::AudioClip* clip) {
    if (clip && soundEnabled)
        clip->loop();
}

void GameCanvas3::stopSound(window::AudioClip* clip) {
    if (clip)
        clip->stop();
}

void GameCanvas3::pitchSoundTo(window::AudioClip* clip, float factor, int frames) {
    if (!clip)
        return;
    clip->slidePitchTo(factor, frames);
    ObjectLock guard(&rampingSounds);
    if (rampingSounds.indexOf(clip) < 0)
        rampingSounds.addElement(clip);
}

void GameCanvas3::volumeSoundTo(window::AudioClip* clip, int volume, int frames,
                                bool pauseAtEnd) {
    if (!clip)
        return;
    clip->fadeVolumeTo(volume, frames, pauseAtEnd);
    ObjectLock guard(&rampingSounds);
    if (rampingSounds.indexOf(clip) < 0)
        rampingSounds.addElement(clip);
}

// Callers used to be trusted to pass a valid index; a stale or negative one read past the table.
void GameCanvas3::stopSoundAt(int i) {
    window::AudioClip* clip = clipAt(sounds, i);
    if (clip)
        stopSound(clip);
}

void GameCanvas3::adoptSounds(const lang::ObjectArray* clips) {
    lang::ObjectArray old(sounds);
    if (clips)
        sounds = *clips;
    else
        sounds.resize(0);
    for (int i = 0; i < old.length; ++i) {
        lang::Object* clip = old.data[i];
        bool kept = false;
        for (int j = 0; j < sounds.length && !kept; ++j)
            kept = sounds.data[j] == clip;
        if (clip && !kept) {
            rampingSounds.removeElement(clip);
            clip->release();
        }
    }
}

void GameCanvas3::takeSounds(const lang::ObjectArray& loaderClips) {
    for (int i = 0; i < loaderClips.length; ++i) {
        if (loaderClips.data[i])
            loaderClips.data[i]->addRef();
    }
    adoptSounds(&loaderClips);
}

void GameCanvas3::setImages(int, lang::ObjectArray* clips) {
    repaint = true;
    adoptSounds(clips);
    // Released entries are taken out of both tables, so neither keeps a pointer to a freed text.
    lang::releaseElements(&firstStringTable);
    lang::releaseElements(&secondStringTable);
    dataReady = true;
}

void GameCanvas3::stepSoundRamps() {
    ObjectLock guard(&rampingSounds);
    for (int i = rampingSounds.size() - 1; i >= 0; --i) {
        auto* clip = static_cast<window::AudioClip*>(rampingSounds.elementAtUnchecked(i));
        if (!clip->update())
            rampingSounds.removeElementAt(i);
    }
}

void GameCanvas3::stopAllSounds() {
    for (int i = 0; i < sounds.length; ++i)
        stopSoundAt(i);
}

void GameCanvas3::unloadSounds() {
    for (int i = 0; i < sounds.length; ++i) {
        window::AudioClip* clip = clipAt(sounds, i);
        if (clip)
            clip->unload();
    }
}

void GameCanvas3::releaseSounds() {
    rampingSounds.removeAllElements();
    for (int i = 0; i < sounds.length; ++i)
        lang::safeRelease(sounds.data[i]);
    sounds.resize(0);
}

} // namespace sprite
