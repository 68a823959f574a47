#pragma once
// Everything the game codes against, in one include. Headers of other engine folders are picked up
// when present, so this always compiles while the engine grows.
#include "engine/core/Types.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector.h"
#include "engine/core/Log.h"
#include "engine/core/Utf8.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"
#include "engine/scene/TransitionFade.h"
#include "engine/action/Action.h"
#include "engine/action/ActionManager.h"
#include "engine/action/ActionInterval.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/ActionEase.h"
#include "engine/input/Touch.h"
#include "engine/input/Event.h"
#include "engine/input/EventListener.h"
#include "engine/input/EventDispatcher.h"
#include "engine/render/Renderer.h"
#include "engine/render/NullRenderer.h"
#include "engine/platform/Application.h"
#include "engine/platform/GLView.h"
#include "engine/platform/Platform.h"
#include "engine/platform/headless/HeadlessDriver.h"

#if __has_include("engine/io/Data.h")
#include "engine/io/Data.h"
#endif
#if __has_include("engine/io/FileUtils.h")
#include "engine/io/FileUtils.h"
#endif
#if __has_include("engine/io/Plist.h")
#include "engine/io/Plist.h"
#endif
#if __has_include("engine/io/UserDefault.h")
#include "engine/io/UserDefault.h"
#endif
#if __has_include("engine/io/Gzip.h")
#include "engine/io/Gzip.h"
#endif
#if __has_include("engine/render/Texture2D.h")
#include "engine/render/Texture2D.h"
#endif
#if __has_include("engine/render/TextureCache.h")
#include "engine/render/TextureCache.h"
#endif
#if __has_include("engine/render/SpriteFrame.h")
#include "engine/render/SpriteFrame.h"
#endif
#if __has_include("engine/render/SpriteFrameCache.h")
#include "engine/render/SpriteFrameCache.h"
#endif
#if __has_include("engine/render/Label.h")
#include "engine/render/Label.h"
#endif
#if __has_include("engine/render/Font.h")
#include "engine/render/Font.h"
#endif
#if __has_include("engine/ui/Widget.h")
#include "engine/ui/Widget.h"
#endif
#if __has_include("engine/ui/Button.h")
#include "engine/ui/Button.h"
#endif
#if __has_include("engine/ui/Text.h")
#include "engine/ui/Text.h"
#endif
#if __has_include("engine/ui/LoadingBar.h")
#include "engine/ui/LoadingBar.h"
#endif
#if __has_include("engine/ui/CheckBox.h")
#include "engine/ui/CheckBox.h"
#endif
#if __has_include("engine/ui/ImageView.h")
#include "engine/ui/ImageView.h"
#endif
#if __has_include("engine/ui/CSLoader.h")
#include "engine/ui/CSLoader.h"
#endif
#if __has_include("engine/ui/ActionTimeline.h")
#include "engine/ui/ActionTimeline.h"
#endif
#if __has_include("engine/particle/ParticleSystemQuad.h")
#include "engine/particle/ParticleSystemQuad.h"
#endif
#if __has_include("engine/audio/AudioEngine.h")
#include "engine/audio/AudioEngine.h"
#endif
#if __has_include("engine/platform/TestHooks.h")
#include "engine/platform/TestHooks.h"
#endif
