#AcvKeyFrameFile 1
STD_DURATION 0
KEY_FRAME_FILE Release.key
