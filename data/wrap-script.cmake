# cmake -DSCRIPT=file.js -DOUTPUT=file.xml -P wrap-script.cmake
# Writes the script as the text of a script element in an XML file, for a
# stylesheet to read with document(). The script must hold no "]]>".
file(READ "${SCRIPT}" text)
string(FIND "${text}" "]]>" cdata_end)
if(NOT cdata_end EQUAL -1)
    message(FATAL_ERROR "${SCRIPT} holds \"]]>\", which cannot stand in a CDATA section")
endif()
file(WRITE "${OUTPUT}.tmp" "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<script><![CDATA[${text}]]></script>\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
