# Helpers that write the entries of the product's XML catalog from what is
# found on this machine.

# A local path as a file URL fit for an XML attribute.
function(docbook_file_url path out_var)
    set(url "${path}")
    string(REPLACE "%" "%25" url "${url}")
    string(REPLACE " " "%20" url "${url}")
    string(REPLACE "#" "%23" url "${url}")
    string(REPLACE "?" "%3F" url "${url}")
    string(REPLACE "&" "%26" url "${url}")
    string(REPLACE "\"" "%22" url "${url}")
    string(REPLACE "<" "%3C" url "${url}")
    string(REPLACE ">" "%3E" url "${url}")
    set(${out_var} "file://${url}" PARENT_SCOPE)
endfunction()

# Entries for one DocBook XML version whose DTD lies in dir: the public
# identifier of the DTD itself, both canonical system identifier prefixes,
# and every module and entity set the DTD files declare by a public
# identifier with a local file behind it. Public identifiers already in
# seen_var are skipped, so an older version's copy of a shared module does
# not override the newer one.
function(docbook_dtd_catalog_entries version dir out_var seen_var)
    get_filename_component(dir "${dir}" ABSOLUTE)
    set(seen ${${seen_var}})
    docbook_file_url("${dir}/" dir_url)
    docbook_file_url("${dir}/docbookx.dtd" driver_url)

    set(entries "\n  <!-- DocBook XML ${version} -->\n")
    string(APPEND entries "  <public publicId=\"-//OASIS//DTD DocBook XML V${version}//EN\" uri=\"${driver_url}\"/>\n")
    string(APPEND entries "  <rewriteSystem systemIdStartString=\"http://www.oasis-open.org/docbook/xml/${version}/\" rewritePrefix=\"${dir_url}\"/>\n")
    string(APPEND entries "  <rewriteSystem systemIdStartString=\"https://www.oasis-open.org/docbook/xml/${version}/\" rewritePrefix=\"${dir_url}\"/>\n")
    string(APPEND entries "  <rewriteSystem systemIdStartString=\"http://docbook.org/xml/${version}/\" rewritePrefix=\"${dir_url}\"/>\n")
    string(APPEND entries "  <rewriteSystem systemIdStartString=\"https://docbook.org/xml/${version}/\" rewritePrefix=\"${dir_url}\"/>\n")

    file(GLOB modules "${dir}/*.dtd" "${dir}/*.mod")
    list(SORT modules)
    foreach(module ${modules})
        file(READ "${module}" text)
        string(REGEX MATCHALL "PUBLIC[ \t\r\n]+\"[^\"]+\"[ \t\r\n]+\"[^\"]+\"" declarations "${text}")
        foreach(declaration ${declarations})
            string(REGEX REPLACE "^PUBLIC[ \t\r\n]+\"([^\"]+)\"[ \t\r\n]+\"([^\"]+)\"$" "\\1" public_id "${declaration}")
            string(REGEX REPLACE "^PUBLIC[ \t\r\n]+\"([^\"]+)\"[ \t\r\n]+\"([^\"]+)\"$" "\\2" system_id "${declaration}")
            string(REGEX REPLACE "[ \t\r\n]+" " " public_id "${public_id}")
            if(system_id MATCHES "^[a-zA-Z]+:")
                continue()
            endif()
            if(IS_ABSOLUTE "${system_id}")
                set(file "${system_id}")
            else()
                get_filename_component(module_dir "${module}" DIRECTORY)
                set(file "${module_dir}/${system_id}")
            endif()
            if(NOT EXISTS "${file}" OR IS_DIRECTORY "${file}")
                continue()
            endif()
            list(FIND seen "${public_id}" known)
            if(NOT known EQUAL -1)
                continue()
            endif()
            list(APPEND seen "${public_id}")
            get_filename_component(file "${file}" ABSOLUTE)
            docbook_file_url("${file}" file_url)
            string(APPEND entries "  <public publicId=\"${public_id}\" uri=\"${file_url}\"/>\n")
        endforeach()
    endforeach()

    set(${out_var} "${entries}" PARENT_SCOPE)
    set(${seen_var} "${seen}" PARENT_SCOPE)
endfunction()

# The release number of the DocBook XSL stylesheets in dir, or empty. Some
# distributions leave "snapshot" in VERSION.xsl; their own catalog then still
# names the release in its versioned URIs.
function(docbook_xsl_version dir out_var)
    set(version "")
    foreach(candidate VERSION.xsl VERSION)
        if(NOT version AND EXISTS "${dir}/${candidate}")
            file(STRINGS "${dir}/${candidate}" lines REGEX "<fm:Version>[0-9]+(\\.[0-9]+)+</fm:Version>")
            if(lines)
                list(GET lines 0 line)
                string(REGEX REPLACE ".*<fm:Version>([0-9.]+)</fm:Version>.*" "\\1" version "${line}")
            endif()
        endif()
    endforeach()
    if(NOT version AND EXISTS "${dir}/catalog.xml")
        file(STRINGS "${dir}/catalog.xml" lines REGEX "/release/xsl(-nons)?/[0-9]+(\\.[0-9]+)+/")
        if(lines)
            list(GET lines 0 line)
            string(REGEX REPLACE ".*/release/xsl(-nons)?/([0-9]+(\\.[0-9]+)+)/.*" "\\2" version "${line}")
        endif()
    endif()
    set(${out_var} "${version}" PARENT_SCOPE)
endfunction()

function(docbook_rewrite_entries prefix target_url out_var)
    set(${out_var}
        "  <rewriteURI uriStartString=\"${prefix}\" rewritePrefix=\"${target_url}\"/>\n  <rewriteSystem systemIdStartString=\"${prefix}\" rewritePrefix=\"${target_url}\"/>\n"
        PARENT_SCOPE)
endfunction()

# Entries that lead the canonical stylesheet URIs, current and versioned, to
# the local copy; the namespaced flavour's URIs only when it is installed.
function(docbook_xsl_catalog_entries dir version ns_dir out_var)
    get_filename_component(dir "${dir}" ABSOLUTE)
    docbook_file_url("${dir}/" dir_url)
    set(releases current)
    if(version)
        list(APPEND releases ${version})
    endif()

    set(entries "\n  <!-- DocBook XSL stylesheets -->\n")
    foreach(release ${releases})
        foreach(prefix
                http://docbook.sourceforge.net/release/xsl/${release}/
                http://cdn.docbook.org/release/xsl-nons/${release}/
                https://cdn.docbook.org/release/xsl-nons/${release}/)
            docbook_rewrite_entries("${prefix}" "${dir_url}" entry)
            string(APPEND entries "${entry}")
        endforeach()
    endforeach()

    if(ns_dir)
        get_filename_component(ns_dir "${ns_dir}" ABSOLUTE)
        docbook_file_url("${ns_dir}/" ns_url)
        string(APPEND entries "\n  <!-- DocBook XSL stylesheets, namespaced flavour -->\n")
        foreach(prefix
                http://docbook.sourceforge.net/release/xsl-ns/current/
                http://cdn.docbook.org/release/xsl/current/
                https://cdn.docbook.org/release/xsl/current/)
            docbook_rewrite_entries("${prefix}" "${ns_url}" entry)
            string(APPEND entries "${entry}")
        endforeach()
    endif()

    set(${out_var} "${entries}" PARENT_SCOPE)
endfunction()

# Entries that lead the canonical URIs of the DocBook 5.0 RELAX NG schemas
# (docbook.rng, and docbookxi.rng, which allows xi:include elements too) to
# the copies in dir, for those of the two that dir holds.
function(docbook5_schema_catalog_entries dir out_var)
    get_filename_component(dir "${dir}" ABSOLUTE)
    set(entries "\n  <!-- DocBook 5.0 RELAX NG schemas, for validating DocBook 5 documents -->\n")
    foreach(schema docbookxi.rng docbook.rng)
        if(NOT EXISTS "${dir}/${schema}")
            continue()
        endif()
        docbook_file_url("${dir}/${schema}" schema_url)
        foreach(prefix
                http://docbook.org/xml/5.0/rng/
                https://docbook.org/xml/5.0/rng/
                http://www.oasis-open.org/docbook/xml/5.0/rng/
                https://www.oasis-open.org/docbook/xml/5.0/rng/)
            string(APPEND entries "  <uri name=\"${prefix}${schema}\" uri=\"${schema_url}\"/>\n")
        endforeach()
    endforeach()
    set(${out_var} "${entries}" PARENT_SCOPE)
endfunction()
