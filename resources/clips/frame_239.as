// FRAME 239: the slide-show engine.
pvEngineStart(this);
