Korvel V3.9.17
Archive File V1.0

author: root
creation date: 12/17/2026, 12:01
system: [unknown]


Archive File Type = ""
Number of Files in Archive = 1
Checksum = "dcba3628ca982f27f96d9b6baa49f0a4"


----------------------------------------------------------------------------------------
Number of File = 1
Archive Filename = "empty.dat"
File Size = 0

----------------------------------------------------------------------------------------
