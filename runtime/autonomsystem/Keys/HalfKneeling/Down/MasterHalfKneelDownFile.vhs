#AcvKeyFrameFile 1
STD_DURATION 2000
KEY_FRAME_FILE HalfKneelDown.key
