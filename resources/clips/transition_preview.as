// transition/transition.swf
pvPreviewStart(this);
